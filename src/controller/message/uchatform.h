#pragma once

#include "controller/message/interface/chatconnection.h"

#include <QPointer>
#include <QWidget>

class ChatMessageList;
class QLabel;
class QListWidget;
class QPushButton;
class QTcpSocket;
class QVCommonUIQListView;
class UartistsForm;
class myTextEdit;

// One conversation: its message rows, the tool bar and the input box. The
// pane only draws: its connection to the local chat peer (socket, decoding,
// cutting arrivals into rows, flow control) is a ChatConnection it owns.
class UchatForm final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxRowChars = ChatConnection::kMaxRowChars;
    // Only the newest rows stay in the list.
    static constexpr int kMaxRows = 200;
    // How long the main window is given to leave the screen before it is grabbed.
    static constexpr int kHideSettleMs = 300;
    // An expression stands in the text at this size.
    static constexpr int kExpressionSide = 32;

    UchatForm(const QString &id, const QString &name, QWidget *parent = nullptr);
    ~UchatForm() override;

    [[nodiscard]] QListWidget *messageList() const;
    [[nodiscard]] myTextEdit *input() const { return m_input; }
    [[nodiscard]] QTcpSocket *connection() const { return m_chat->socket(); }
    [[nodiscard]] ChatConnection *chat() const { return m_chat; }
    [[nodiscard]] QString conversationId() const { return m_id; }
    [[nodiscard]] QString conversationName() const { return m_name; }
    [[nodiscard]] QString clickedId() const { return m_clickedId; }
    [[nodiscard]] UartistsForm *artPanel() const { return m_art; }

Q_SIGNALS:
    // A row of text from the peer has been added to the list.
    void messageReceived(const QString &text);

public Q_SLOTS:
    void deal_meassage();
    // Shows one row of text from the peer.
    void read_data_slot(const QString &text);
    void write_data_slot(const QString &text);
    // The screenshot button: hides the main window and opens the screenshot tool.
    void screen();
    // The tool has closed: the main window comes back.
    void active_exit();
    // The expression button: opens the expression panel between the rows and
    // the tool bar, or closes it again.
    void albums_pop();
    // Puts an expression's still picture at the input's cursor.
    void insertExpression(const QString &expressionId, const QPixmap &still);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildToolBar();
    QVCommonUIQListView *addRow(int direction, const QString &text);
    void openScreenshotTool();
    void insertCapture(const QPixmap &capture);
    void showToast(const QString &text);
    void elideTitle();

    QString m_id;
    QString m_name;
    QLabel *m_title = nullptr;
    ChatMessageList *m_list = nullptr;
    myTextEdit *m_input = nullptr;
    QPushButton *m_screenButton = nullptr;
    QPushButton *m_artButton = nullptr;
    ChatConnection *m_chat = nullptr;
    QString m_clickedId;
    QPointer<QWidget> m_mainWindow;
    UartistsForm *m_art = nullptr;
};
