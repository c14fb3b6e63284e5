#pragma once

// Where the browser meets the drive's viewer, transfer queue and side
// windows: the browser asks here, so that it does not depend on how those
// pieces are built.

#include "controller/storage/ustgconst.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <vector>

class QBoxLayout;
class QWidget;

// The details the attributes dialog shows, in its order.
struct StgInfoFields {
    QString title; // window title
    QString name;
    QString size;
    QString format;
    QString position;
    QString owner;
    QString createtime;
    QString modifytime;
    QStringList shares;
};

class StgDrivePort final : public QObject {
    Q_OBJECT
public:
    explicit StgDrivePort(QWidget *browser);
    ~StgDrivePort() override;

    // Shows the pictures (ids, in order) at the position in the right pane:
    // the viewer is made on first use and kept; a new id list empties its
    // store. documentFileId: the document the pages belong to (empty for
    // pictures), whose own id the details and the download use.
    // Returns the viewer.
    QWidget *showPictures(QWidget *pane, QBoxLayout *layout, const QStringList &ids, int pos,
                          const QString &documentFileId = {});
    [[nodiscard]] QWidget *viewer() const { return m_viewer; }

    void upload(const QString &folderId, const QStringList &localPaths);
    void download(const std::vector<StgEntry> &entries);
    void showTransfers();
    void showRecycle();
    void showStarred();
    void showDownloaded();
    // The attributes dialog, application-modal; returns when it is closed.
    void showInfo(const StgInfoFields &fields);
    // Cancels transfers and waits for their workers.
    void shutdown();

Q_SIGNALS:
    // A batch of uploads into the folder ended.
    void uploadsFinished(const QString &folderId);

private:
    QWidget *m_browser;
    QPointer<QWidget> m_viewer;
};
