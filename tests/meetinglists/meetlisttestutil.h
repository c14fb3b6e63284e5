#pragma once

// What the meeting list tests share, all from the shared test support.

#include "base/globalconst.h"
#include "boxanswerer.h"
#include "devserver.h"
#include "screenshot.h"
#include "signin.h"
#include "toplevelwindows.h"
