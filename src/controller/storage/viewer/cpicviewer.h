#pragma once

#include "controller/storage/viewer/cfileviewerbase.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QSize>

class QLabel;

// Shows pictures, and the pages of documents as pictures, decoded at the
// size they are shown. The bytes of pictures seen are kept in a store of
// bounded size; a picture dropped from it comes back from the picture cache.
class CPicViewer final : public CFileViewerBase
{
    Q_OBJECT
public:
    // Bytes the picture store keeps at most.
    static constexpr qint64 kStoreLimit = 100LL * 1024 * 1024;
    // Pictures are not decoded above these: a notice is shown instead and the
    // download stays offered.
    static constexpr qint64 kMaxPixels = 100LL * 1000 * 1000;
    static constexpr qint64 kMaxFileSize = 50LL * 1024 * 1024;

    explicit CPicViewer(const QStringList &lst_file_ids, int int_file_pos = 0, QWidget *parent = nullptr);
    ~CPicViewer() override;

    void init_tool_btn() override;
    void init_other() override;
    // Starts fetching the picture of the shown position when its slot is
    // empty (through the picture cache, on a worker); the answer fills the
    // slot and shows the picture if it is still the one asked for.
    void pic_load();
    void view_file() override;

    // The browser's way in: the pictures of a folder in display order, each
    // one's `filesize` (-1 when unknown), and the position to show. A new id
    // list empties the store; the same list keeps it.
    void show_pictures(const QStringList &ids, const QList<qint64> &sizes, int pos);
    // The pages of a document: the page list is asked on a worker and its
    // first page shown; "详" and "下" act on the document itself. An empty
    // page list shows a notice.
    void open_document(const QString &docId);
    // The same with the page picture ids already known.
    void show_document(const QString &docId, const QStringList &pageIds);

    // The shown size of a picture of w by h in the frame: scaled down to fit
    // (less a margin of 40) when larger, never below 1 by 1.
    [[nodiscard]] static QSize shown_size(int w, int h);
    // Where the picture widget goes for that shown size.
    [[nodiscard]] static QPoint shown_position(const QSize &shown);

    // What the viewer shows now: the notice text (empty when a picture or
    // nothing is shown), the picture label's size and the picture widget's
    // position.
    [[nodiscard]] QString notice() const;
    [[nodiscard]] QSize picture_size() const;
    [[nodiscard]] QPoint picture_position() const;
    // Bytes held by the picture store.
    [[nodiscard]] qint64 store_bytes() const { return m_storeBytes; }
    // A smaller bound than kStoreLimit (tests).
    void set_store_limit(qint64 bytes) { m_storeLimit = bytes; }

private:
    void keep_in_store(int pos, const QByteArray &bytes);
    void show_notice(const QString &text);
    void show_image(const QImage &image);

    QWidget *m_pic = nullptr;
    QLabel *m_label = nullptr;
    QLabel *m_notice = nullptr;
    QList<qint64> m_sizes;
    QList<int> m_storeOrder; // positions, least recently shown first
    qint64 m_storeBytes = 0;
    qint64 m_storeLimit = kStoreLimit;
    quint64 m_request = 0; // answers for an older request are dropped
};
