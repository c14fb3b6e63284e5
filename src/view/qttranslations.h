#pragma once

class QCoreApplication;

// Qt's own texts in Chinese: the standard buttons of message boxes and
// dialogs (确定, 取消, 是, 否), the context menus of text fields, and the
// names of months and days in the date and time pickers. Loads Qt's Chinese
// translation from the folder Qt was installed with and makes Chinese (China)
// the default locale. Returns false, leaving Qt's English texts, when the
// translation is not installed.
bool installQtChineseTexts(QCoreApplication &app);
