#include "controller/storage/viewer/cfileviewerbase.h"

#include "controller/storage/stgtaskrunner.h"
#include "controller/storage/transfer/stgtransferqueue.h"
#include "controller/storage/transfer/stgtransferwindow.h"
#include "controller/storage/viewer/cstgfileinfo.h"
#include "view/iconbuttonname.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

CFileViewerBase::CFileViewerBase(const QStringList &ids, int pos, QWidget *parent)
    : QWidget(parent), lst_file_ids(ids), int_file_pos(pos), m_runner(new StgTaskRunner(this, 2))
{
    reset_lst_file_stream();
    setStyleSheet(QStringLiteral("QWidget{border: none;}"));
    auto *layout = new QVBoxLayout(this);
    // The content area and the tool row just fit the browser's right pane;
    // margins around them would make the pane, and so the main window, grow.
    // Should a pane ever be smaller, the viewer is cut rather than pushing it.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setMinimumSize(1, 1);

    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("CFileViewer_wg_content"));
    m_content->setFixedSize(kContentWidth, kContentHeight);
    layout->addWidget(m_content);

    m_toolRow = new QHBoxLayout;
    m_toolRow->addStretch();
    m_toolRow->addStretch();
    layout->addLayout(m_toolRow);
}

CFileViewerBase::~CFileViewerBase()
{
    // Answers still on their way are dropped with the runner; wait for the
    // calls themselves so none outlives the viewer.
    m_runner->waitForDone();
}

void CFileViewerBase::build()
{
    init_tool_btn();
    init_other();
    view_file();
    set_navigat_btns();
}

void CFileViewerBase::init_tool_btn()
{
    throw std::logic_error("undefined_method");
}

void CFileViewerBase::init_other()
{
    throw std::logic_error("undefined_method");
}

void CFileViewerBase::view_file()
{
    throw std::logic_error("undefined_method");
}

QPushButton *CFileViewerBase::add_tool_btn(const QString &text, const QString &purpose)
{
    auto *button = new QPushButton(text, this);
    if (!purpose.isEmpty())
        nameIconButton(button, purpose);
    set_btn_size(button);
    m_toolRow->insertWidget(m_toolInsert++, button);
    return button;
}

void CFileViewerBase::set_btn_size(QAbstractButton *button)
{
    button->setFixedSize(INT_BTN_WIDTH, INT_BTN_HEIGHT);
}

void CFileViewerBase::reset_lst_file_stream()
{
    lst_file_stream.clear();
    for (int i = 0; i < lst_file_ids.size(); ++i)
        lst_file_stream.append(QByteArray());
}

void CFileViewerBase::navigat_back()
{
    if (int_file_pos <= 0)
        return;
    --int_file_pos;
    set_navigat_btns();
    view_file();
}

void CFileViewerBase::navigat_forward()
{
    if (int_file_pos >= lst_file_ids.size() - 1)
        return;
    ++int_file_pos;
    set_navigat_btns();
    view_file();
}

void CFileViewerBase::set_navigat_btns()
{
    if (m_btnForward)
        m_btnForward->setEnabled(int_file_pos < lst_file_ids.size() - 1);
    if (m_btnBack)
        m_btnBack->setEnabled(int_file_pos > 0);
}

QString CFileViewerBase::current_target_id() const
{
    if (!m_documentId.isEmpty())
        return m_documentId;
    if (int_file_pos < 0 || int_file_pos >= lst_file_ids.size())
        return QString();
    return lst_file_ids.at(int_file_pos);
}

void CFileViewerBase::show_file_detail()
{
    const QString id = current_target_id();
    if (!id.isEmpty())
        CStgFileInfo::show_details(id, false, this);
}

void CFileViewerBase::download_file()
{
    const QString id = current_target_id();
    if (id.isEmpty())
        return;
    // The name is asked after the folder is chosen, so that a cancelled
    // dialog sends nothing.
    transfer_queue()->downloadEntries({StgTransferEntry{id, QString(), -1, false}}, this);
}

void CFileViewerBase::set_transfer_queue(StgTransferQueue *queue)
{
    m_queue = queue;
}

StgTransferQueue *CFileViewerBase::transfer_queue()
{
    if (m_queue)
        return m_queue;
    if (!m_ownQueue) {
        m_ownQueue = new StgTransferQueue(this);
        StgTransferWindow::attachTo(m_ownQueue);
    }
    return m_ownQueue;
}

void CFileViewerBase::resizeEvent(QResizeEvent *event)
{
    // The content keeps its fixed size and place whatever the viewer's size.
    QWidget::resizeEvent(event);
}
