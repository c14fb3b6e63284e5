/*
 * Builds the child widgets of a file information form at fixed coordinates, without a layout
 * object. setupUi creates them, keeps their pointers in the public members, then has retranslateUi
 * fill in the texts and Qt connect the slots by name. The labels come from two helpers, one for
 * captions and one for values, the second adding plain text format to what the first makes. The
 * form passed in owns the widgets, so the pointers are valid only after setupUi and while that
 * form lives.
 */
#pragma once

// Layout of the file information dialog, in the form the UI compiler writes:
// fixed positions on a 300 x 450 dialog.

#include <QCoreApplication>
#include <QGraphicsView>
#include <QLabel>
#include <QListView>
#include <QWidget>

class Ui_stg_fStgFileInfo
{
public:
    QGraphicsView *graphicsView;
    QLabel *stg_fStgFileinfo_lb_file_name;
    QLabel *label_2;
    QLabel *stg_fStgFileinfo_lb_file_size;
    QLabel *label_4;
    QLabel *stg_fStgFileinfo_lb_file_format;
    QLabel *label_6;
    QLabel *stg_fStgFileinfo_lb_file_position;
    QLabel *label_8;
    QLabel *stg_fStgFileinfo_lb_file_owner;
    QLabel *label_11;
    QLabel *stg_fStgFileinfo_lb_file_createtime;
    QLabel *label_13;
    QLabel *stg_fStgFileinfo_lb_file_modifytime;
    QLabel *label_14;
    QListView *stg_fStgFileinfo_lv_share;

    // Meant to run once per form: a second call would lay a new set of children over the old one
    // and leave the members pointing at the new set only.
    void setupUi(QWidget *stg_fStgFileInfo)
    {
        if (stg_fStgFileInfo->objectName().isEmpty())
            stg_fStgFileInfo->setObjectName(QString::fromUtf8("stg_fStgFileInfo"));
        stg_fStgFileInfo->resize(300, 450);
        stg_fStgFileInfo->setMinimumSize(QSize(300, 450));
        // Minimum and maximum width are both 300, so only the height can change, from 450 to 500;
        // the children keep their places when it does.
        stg_fStgFileInfo->setMaximumSize(QSize(300, 500));

        graphicsView = new QGraphicsView(stg_fStgFileInfo);
        graphicsView->setObjectName(QString::fromUtf8("graphicsView"));
        graphicsView->setGeometry(QRect(30, 30, 41, 41));

        stg_fStgFileinfo_lb_file_name = value(stg_fStgFileInfo, "stg_fStgFileinfo_lb_file_name", QRect(90, 40, 181, 16));
        // The rows below are 30 pixels apart, from y 100 to y 250. In each, the caption covers x
        // 40 to 93 and the value starts at 110, so a caption wider than 54 pixels is cut.
        label_2 = caption(stg_fStgFileInfo, "label_2", QRect(40, 100, 54, 12));
        stg_fStgFileinfo_lb_file_size = value(stg_fStgFileInfo, "stg_fStgFileinfo_lb_file_size", QRect(110, 100, 161, 16));
        label_4 = caption(stg_fStgFileInfo, "label_4", QRect(40, 130, 54, 12));
        stg_fStgFileinfo_lb_file_format = value(stg_fStgFileInfo, "stg_fStgFileinfo_lb_file_format", QRect(110, 130, 161, 16));
        label_6 = caption(stg_fStgFileInfo, "label_6", QRect(40, 160, 54, 12));
        stg_fStgFileinfo_lb_file_position = value(stg_fStgFileInfo, "stg_fStgFileinfo_lb_file_position", QRect(110, 160, 161, 16));
        label_8 = caption(stg_fStgFileInfo, "label_8", QRect(40, 190, 54, 12));
        stg_fStgFileinfo_lb_file_owner = value(stg_fStgFileInfo, "stg_fStgFileinfo_lb_file_owner", QRect(110, 190, 161, 16));
        label_11 = caption(stg_fStgFileInfo, "label_11", QRect(40, 220, 54, 12));
        stg_fStgFileinfo_lb_file_createtime = value(stg_fStgFileInfo, "stg_fStgFileinfo_lb_file_createtime", QRect(110, 220, 161, 16));
        label_13 = caption(stg_fStgFileInfo, "label_13", QRect(40, 250, 54, 12));
        stg_fStgFileinfo_lb_file_modifytime = value(stg_fStgFileInfo, "stg_fStgFileinfo_lb_file_modifytime", QRect(110, 250, 161, 16));
        // This caption has no value label beside it: it heads the list, which starts 20 pixels
        // lower.
        label_14 = caption(stg_fStgFileInfo, "label_14", QRect(20, 280, 54, 12));

        stg_fStgFileinfo_lv_share = new QListView(stg_fStgFileInfo);
        stg_fStgFileinfo_lv_share->setObjectName(QString::fromUtf8("stg_fStgFileinfo_lv_share"));
        stg_fStgFileinfo_lv_share->setGeometry(QRect(20, 300, 256, 121));

        // Has to follow the creation of the labels, since it writes through their pointers.
        retranslateUi(stg_fStgFileInfo);

        // Matches slots of the form named on_<object name>_<signal> with its children, so the
        // object names must be set by now, and renaming a widget disconnects such a slot.
        QMetaObject::connectSlotsByName(stg_fStgFileInfo);
    }

    void retranslateUi(QWidget *stg_fStgFileInfo)
    {
        stg_fStgFileInfo->setWindowTitle(QString::fromUtf8("文件属性"));
        label_2->setText(QString::fromUtf8("大小："));
        label_4->setText(QString::fromUtf8("格式："));
        label_6->setText(QString::fromUtf8("位置："));
        label_8->setText(QString::fromUtf8("所有者："));
        label_11->setText(QString::fromUtf8("创建时间："));
        label_13->setText(QString::fromUtf8("修改时间："));
        label_14->setText(QString::fromUtf8("共享信息："));
        // Each call puts this filler back in the seven value labels, so real values have to be set
        // after it, and set again if it is called later.
        for (QLabel *v : {stg_fStgFileinfo_lb_file_name, stg_fStgFileinfo_lb_file_size, stg_fStgFileinfo_lb_file_format,
                          stg_fStgFileinfo_lb_file_position, stg_fStgFileinfo_lb_file_owner,
                          stg_fStgFileinfo_lb_file_createtime, stg_fStgFileinfo_lb_file_modifytime})
            v->setText(QString::fromUtf8("TextLabel"));
    }

private:
    // The parent takes ownership, and the geometry is in the parent's coordinates.
    static QLabel *caption(QWidget *parent, const char *name, const QRect &geometry)
    {
        auto *label = new QLabel(parent);
        label->setObjectName(QString::fromUtf8(name));
        label->setGeometry(geometry);
        return label;
    }
    // Values come from the service: shown as plain text.
    static QLabel *value(QWidget *parent, const char *name, const QRect &geometry)
    {
        QLabel *label = caption(parent, name, geometry);
        // QLabel's default format guesses: a file called "<b>a</b>" would show as a bold "a"
        // without its tags.
        label->setTextFormat(Qt::PlainText);
        return label;
    }
};
