#include "cmainforms.h"

#include "controller/basicdata/ugrpmainform.h"
#include "controller/meeting/umettingmainform.h"
#include "controller/message/umsgmainform.h"

#include <QBoxLayout>
#include <QLabel>
#include <QWidget>

namespace cmainforms {

namespace {

QWidget *placeholder(const char *formName, const QString &title, QWidget *parent)
{
    auto *form = new QWidget(parent);
    form->setObjectName(QString::fromLatin1(formName));
    auto *layout = new QVBoxLayout(form);
    auto *label = new QLabel(title, form);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return form;
}

} // namespace

QWidget *makeMeetingsForm(QWidget *parent) { return new UmettingMainForm(parent); }

QWidget *makeContactsForm(QWidget *parent) { return new UGrpMainForm(parent); }

QWidget *makeMessagesForm(QWidget *parent) { return new UmsgMainForm(parent); }

QWidget *makeStorageForm(QWidget *parent)
{
    return placeholder("CStgMain2", QStringLiteral("云盘"), parent);
}

} // namespace cmainforms
