#pragma once

// The shared widgets of every form: rows, round avatars, toast, menus and the
// catalogue of standard widgets.
#include "view/headerradius.h"
#include "view/messagebox.h"
#include "view/qvcommonuigrplistview.h"
#include "view/qvcommonuilistview.h"
#include "view/qvcommonuimainwindow.h"
#include "view/qvcommonuimenu.h"
#include "view/qvcommonuiqlistview.h"
