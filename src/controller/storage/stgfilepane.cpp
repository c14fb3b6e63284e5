/*
 * Shows one drive entry as an icon, a name and a size above a download button. showEntry keeps a
 * copy of the entry and fills the labels from it; a click sends that copy out as a signal, and the
 * pane itself starts no transfer.
 */
#include "stgfilepane.h"

#include "view/storage/stgelided.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

StgFilePane::StgFilePane(QWidget *parent)
    : QWidget(parent), m_icon(new QLabel(this)), m_name(new QLabel(this)), m_size(new QLabel(this)),
      m_download(new QPushButton(QStringLiteral("下载"), this))
{
    setObjectName(QStringLiteral("CStgMain_file_pane"));
    setStyleSheet(QStringLiteral("QWidget{border:none;}"));
    auto *layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignCenter);
    m_icon->setAlignment(Qt::AlignCenter);
    // The same 66 by 66 that showEntry asks of the pixmap; change both together.
    m_icon->setFixedSize(66, 66);
    // Names come from the service: never read as markup.
    m_name->setTextFormat(Qt::PlainText);
    m_name->setAlignment(Qt::AlignCenter);
    m_size->setTextFormat(Qt::PlainText);
    m_size->setAlignment(Qt::AlignCenter);
    m_download->setObjectName(QStringLiteral("CStgMain_file_pane_download"));
    m_download->setFixedWidth(100);
    // The pane's borderless rule would leave the button looking like a label.
    m_download->setStyleSheet(QStringLiteral("QPushButton{border:1px solid #00A0FF;border-radius:4px;"
                                             "color:#00A0FF;padding:5px;background:#FFFFFF;}"
                                             "QPushButton:hover{background:#E6F6FF;}"));
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    layout->addWidget(m_name, 0, Qt::AlignHCenter);
    layout->addWidget(m_size, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    layout->addWidget(m_download, 0, Qt::AlignHCenter);
    // m_entry is read at the click, not at connection time, so the signal carries the entry shown
    // last.
    connect(m_download, &QPushButton::clicked, this, [this] { Q_EMIT downloadRequested(m_entry); });
}

void StgFilePane::showEntry(const StgEntry &entry)
{
    // The kept copy is what the button sends, so it must change together with the labels.
    m_entry = entry;
    m_icon->setPixmap(sharedStgIcon(entry.picture).pixmap(66, 66));
    stgelided::setText(m_name, entry.name, kNameWidth);
    m_size->setText(entry.size);
}
