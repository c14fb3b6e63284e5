/*
 * Creates the dialog's widgets as children of the form, which deletes them with itself. setupUi
 * must run before any of the pointers is used, as nothing sets them earlier. It builds and names
 * the widgets, then has retranslateUi fill in the texts, and connects slots last.
 */
#pragma once

// Layout of the meeting password dialog, in the form the UI compiler writes:
// fixed positions on a 400 x 270 form.

#include <QCoreApplication>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

class Ui_fMeetingpwd
{
public:
    QLabel *label;
    QLabel *label_msg;
    QLineEdit *lineEdit_pwd;
    QPushButton *pushButton_join;

    void setupUi(QWidget *fMeetingpwd)
    {
        // A name the caller has already given the form is kept.
        if (fMeetingpwd->objectName().isEmpty())
            fMeetingpwd->setObjectName(QString::fromUtf8("fMeetingpwd"));
        fMeetingpwd->resize(400, 270);

        label = new QLabel(fMeetingpwd);
        label->setObjectName(QString::fromUtf8("label"));
        label->setGeometry(QRect(70, 36, 201, 41));
        QFont font;
        font.setFamily(QString::fromUtf8("Courier New"));
        font.setPointSize(24);
        label->setFont(font);

        label_msg = new QLabel(fMeetingpwd);
        label_msg->setObjectName(QString::fromUtf8("label_msg"));
        label_msg->setGeometry(QRect(73, 80, 171, 21));
        QFont font1;
        font1.setFamily(QString::fromUtf8("Adobe Devanagari"));
        font1.setPointSize(12);
        label_msg->setFont(font1);

        lineEdit_pwd = new QLineEdit(fMeetingpwd);
        lineEdit_pwd->setObjectName(QString::fromUtf8("lineEdit_pwd"));
        lineEdit_pwd->setGeometry(QRect(70, 110, 260, 41));
        lineEdit_pwd->setFont(font1);

        pushButton_join = new QPushButton(fMeetingpwd);
        pushButton_join->setObjectName(QString::fromUtf8("pushButton_join"));
        pushButton_join->setGeometry(QRect(230, 170, 101, 31));
        pushButton_join->setFont(font1);

        retranslateUi(fMeetingpwd);

        // Finds slots of the form by name, such as on_pushButton_join_clicked, so the children
        // must exist and be named by now; renaming one silently drops its connection.
        QMetaObject::connectSlotsByName(fMeetingpwd);
    }

    void retranslateUi(QWidget *fMeetingpwd)
    {
        fMeetingpwd->setWindowTitle(QString());
        label->setText(
            QCoreApplication::translate("fMeetingpwd", "\345\212\240\345\205\245\344\274\232\350\256\256", nullptr));
        // Running this again for a change of language also clears a message being shown.
        label_msg->setText(QString());
        lineEdit_pwd->setPlaceholderText(
            QCoreApplication::translate("fMeetingpwd", "\344\274\232\350\256\256\345\257\206\347\240\201", nullptr));
        // The octal escapes are UTF-8 bytes, which translate() decodes, so the source file's own
        // encoding does not matter.
        pushButton_join->setText(QCoreApplication::translate("fMeetingpwd", "\347\241\256\350\256\244", nullptr));
    }
};

namespace Ui
{
class fMeetingpwd : public Ui_fMeetingpwd
{
};
} // namespace Ui
