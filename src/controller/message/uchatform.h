#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

class QLabel;
class QListWidget;
class QPushButton;
class QTcpSocket;
class QTextDecoder;
class QVCommonUIQListView;
class UartistsForm;
class myTextEdit;

// One conversation: its message rows, the tool bar and the input box. The
// pane talks plain UTF-8 text with the local chat peer on 127.0.0.1 at the
// port QV_CHAT_PORT; it never listens itself.
class UchatForm final : public QWidget {
    Q_OBJECT
public:
    // What one pane holds at most, so that a peer cannot exhaust memory or
    // freeze the window.
    static constexpr qint64 kReadBufferBytes = 1024 * 1024;
    // A row lays out all of its text whenever it is sized or painted: longer
    // rows stall the window (a 64 Ki character row takes hundreds of
    // milliseconds), so a long arrival becomes several short rows.
    static constexpr int kMaxRowChars = 4 * 1024;
    static constexpr int kMaxRows = 200;
    // How long the main window is given to leave the screen before it is grabbed.
    static constexpr int kHideSettleMs = 300;

    UchatForm(const QString &id, const QString &name, QWidget *parent = nullptr);
    ~UchatForm() override;

    [[nodiscard]] QListWidget *messageList() const { return m_list; }
    [[nodiscard]] myTextEdit *input() const { return m_input; }
    [[nodiscard]] QTcpSocket *connection() const { return m_socket; }
    [[nodiscard]] QString clickedId() const { return m_clickedId; }
    [[nodiscard]] UartistsForm *artPanel() const { return m_art; }
    [[nodiscard]] static quint16 chatPort();

Q_SIGNALS:
    // Text from the peer, as it arrived.
    void received(const QString &text);

public Q_SLOTS:
    void deal_meassage();
    void read_data_slot();
    void write_data_slot(const QString &text);
    // The screenshot button: hides the main window and opens the screenshot tool.
    void screen();
    // The tool has closed: the main window comes back.
    void active_exit();
    // The expression button: shows the expression panel above it.
    void albums_pop();

private:
    QWidget *buildToolBar();
    void connectToPeer();
    QVCommonUIQListView *addRow(int direction, const QString &text);
    void addPendingRow();
    void openScreenshotTool();
    void insertCapture(const QPixmap &capture);

    QString m_id;
    QString m_name;
    QLabel *m_title = nullptr;
    QListWidget *m_list = nullptr;
    myTextEdit *m_input = nullptr;
    QPushButton *m_screenButton = nullptr;
    QPushButton *m_artButton = nullptr;
    QTcpSocket *m_socket = nullptr;
    // One decoder per connection, so a character split between two arrivals is shown whole.
    std::unique_ptr<QTextDecoder> m_decoder;
    // Rows of the last arrival not shown yet: one is added per event-loop turn.
    QStringList m_pending;
    QString m_clickedId;
    QPointer<QWidget> m_mainWindow;
    UartistsForm *m_art = nullptr;
};
