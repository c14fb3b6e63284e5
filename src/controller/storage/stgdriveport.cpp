#include "stgdriveport.h"

#include "lib/serviceconv.h"

#include <QBoxLayout>
#include <QWidget>

StgDrivePort::StgDrivePort(QWidget *browser) : QObject(browser), m_browser(browser) {}

StgDrivePort::~StgDrivePort() = default;

QWidget *StgDrivePort::showPictures(QWidget *pane, QBoxLayout *layout, const QStringList &ids, int pos,
                                    const QString &documentFileId)
{
    Q_UNUSED(documentFileId)
    if (!m_viewer) {
        m_viewer = new QWidget(pane);
        m_viewer->setObjectName(QStringLiteral("CFileViewer"));
        layout->addWidget(m_viewer);
    }
    m_viewer->setProperty("ids", ids);
    m_viewer->setProperty("pos", pos);
    m_viewer->setVisible(true);
    return m_viewer;
}

void StgDrivePort::upload(const QString &folderId, const QStringList &localPaths)
{
    qCInfo(lcService) << "drive: upload of" << localPaths.size() << "files into folder" << folderId
                      << "waits for the transfer queue";
}

void StgDrivePort::download(const std::vector<StgEntry> &entries)
{
    qCInfo(lcService) << "drive: download of" << entries.size() << "entries waits for the transfer queue";
}

void StgDrivePort::showTransfers() {}
void StgDrivePort::showRecycle() {}
void StgDrivePort::showStarred() {}
void StgDrivePort::showDownloaded() {}
void StgDrivePort::showInfo(const StgInfoFields &fields) { Q_UNUSED(fields) }
void StgDrivePort::shutdown() {}
