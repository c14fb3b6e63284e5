#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QPushButton;
class StgTaskRunner;
class StgTransferQueue;

// The file viewer of the drive's right pane: steps back and forth through a
// list of items (pictures of a folder, or the page pictures of a document)
// and offers their details and a download.
//
// The browser sets lst_file_ids and int_file_pos, calls
// reset_lst_file_stream() after giving a new id list and view_file() to show
// the item at the position; show_pictures() and show_document() do all of it.
class CFileViewerBase : public QWidget
{
    Q_OBJECT
public:
    static constexpr int INT_BTN_WIDTH = 40;
    static constexpr int INT_BTN_HEIGHT = 40;
    static constexpr int kContentWidth = 640;
    static constexpr int kContentHeight = 596;

    explicit CFileViewerBase(const QStringList &lst_file_ids, int int_file_pos = 0, QWidget *parent = nullptr);
    ~CFileViewerBase() override;

    QStringList lst_file_ids;
    int int_file_pos = 0;
    // One slot per id, empty until that item's bytes arrived (or after they
    // were dropped to keep the store within its bound).
    QList<QByteArray> lst_file_stream;

    // Each viewer defines its own; here they fail with "undefined_method".
    virtual void init_tool_btn();
    virtual void init_other();
    virtual void view_file();

    void navigat_back();
    void navigat_forward();
    void set_navigat_btns();

    // Details of the shown item (of the document, when showing its pages),
    // asked on a worker and shown in a new CStgFileInfo.
    void show_file_detail();
    // Download of the shown item (of the document, when showing its pages)
    // through the transfer queue.
    void download_file();

    void share_file() {}
    void show_menu() {}
    void show_out() {}
    void show_in() {}

    static void set_btn_size(QAbstractButton *button);
    // Empties the picture store: one empty slot per id.
    void reset_lst_file_stream();

    // The id whose details and download "详" and "下" give: the document's
    // own id while its pages are shown, else the shown id. Empty without items.
    [[nodiscard]] QString current_target_id() const;
    // The document whose pages are shown, or empty.
    [[nodiscard]] QString document_id() const { return m_documentId; }

    // Downloads go through this queue (the browser's); without one the viewer
    // keeps a queue of its own.
    void set_transfer_queue(StgTransferQueue *queue);
    [[nodiscard]] StgTransferQueue *transfer_queue();

    [[nodiscard]] QWidget *content() const { return m_content; }
    [[nodiscard]] QPushButton *back_button() const { return m_btnBack; }
    [[nodiscard]] QPushButton *forward_button() const { return m_btnForward; }

Q_SIGNALS:
    // The shown item changed or finished loading (tests and the browser wait on it).
    void itemShown(int position);

protected:
    // Steps 1 to 4 of the construction happen in the constructor; a derived
    // viewer calls build() at the end of its own constructor for the rest
    // (tool buttons, content, the item at the position, step buttons).
    void build();
    // A tool button with a one-character text; `purpose` says in full what it
    // does (tooltip and accessible name).
    [[nodiscard]] QPushButton *add_tool_btn(const QString &text, const QString &purpose = QString());
    // A worker pool for the viewer's service calls.
    [[nodiscard]] StgTaskRunner *runner() const { return m_runner; }
    void set_document_id(const QString &id) { m_documentId = id; }
    void resizeEvent(QResizeEvent *event) override;

    QWidget *m_content = nullptr;
    QHBoxLayout *m_toolRow = nullptr;
    QPushButton *m_btnBack = nullptr;
    QPushButton *m_btnForward = nullptr;

private:
    QString m_documentId;
    StgTaskRunner *m_runner = nullptr;
    QPointer<StgTransferQueue> m_queue;
    StgTransferQueue *m_ownQueue = nullptr;
    int m_toolInsert = 1; // tool buttons go between the two stretches
};
