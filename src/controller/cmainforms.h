#pragma once

class QWidget;

// The module forms of the main window, each made by one function so that the
// form classes can be dropped in as they arrive. Until then a form is a plain
// widget carrying the form's object name.
namespace cmainforms {

[[nodiscard]] QWidget *makeMeetingsForm(QWidget *parent); // UmettingMainForm
[[nodiscard]] QWidget *makeContactsForm(QWidget *parent); // UGrpMainForm
[[nodiscard]] QWidget *makeMessagesForm(QWidget *parent); // UmsgMainForm
[[nodiscard]] QWidget *makeStorageForm(QWidget *parent);  // CStgMain2

} // namespace cmainforms
