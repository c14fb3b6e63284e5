/*
 * Creates each module form with a plain new under the caller's widget, which keeps the concrete
 * form classes out of the main window's own source.
 */
#include "cmainforms.h"

#include "controller/basicdata/ugrpmainform.h"
#include "controller/meeting/umettingmainform.h"
#include "controller/message/umsgmainform.h"
#include "controller/storage/cstgmain2.h"

namespace cmainforms {

QWidget *makeMeetingsForm(QWidget *parent) { return new UmettingMainForm(parent); }

QWidget *makeContactsForm(QWidget *parent) { return new UGrpMainForm(parent); }

QWidget *makeMessagesForm(QWidget *parent) { return new UmsgMainForm(parent); }

QWidget *makeStorageForm(QWidget *parent) { return new CStgMain2(parent); }

} // namespace cmainforms
