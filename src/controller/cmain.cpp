/*
 * Builds the main window, a top bar above one module form at a time, and checks for a newer client
 * version on the way. The constructor fixes the layout, fills the table of form factories, sends
 * the version request on another thread, builds the bar and the first form, and only then takes
 * the answer. A click on a tab button goes to the one method that makes a form on first use and
 * otherwise switches visibility. Closing the window first passes the close on to the meetings and
 * drive forms.
 */
#include "cmain.h"

#include "cmainforms.h"
#include "controller/noticecentre.h"
#include "lib/clientinfo.h"
#include "lib/jsonwriter.h"
#include "lib/qvhttp.h"
#include "lib/serviceconv.h"
#include "view/checkableicon.h"
#include "view/qvcommonuimainwindow.h"
#include "view/qvdialogs.h"

#include "base/globalconst.h"
#include "base/productname.h"

#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QScreen>
#include <QToolButton>

namespace {

const char *const kLogo = "./resources/images/logo6464.png";
const char *const kDownloadPage = "dwd/dwd";

struct TabButtonSpec {
    const char *objectName;
    const char *text;
    const char *icon;
};

// The entries stand in the order of CMain::Tab, because create_top() picks them by tab id:
// kTabButtons[2] belongs to ME.
const TabButtonSpec kTabButtons[] = {
    {"Btn_M", "会议", "meeting"},
    {"Btn_C", "联系人", "contacts"},
    {"Btn_ME", "消息", "message"},
    {"Btn_Y", "云盘", "drive"},
};

QIcon tabIcon(const char *name)
{
    // This is only the start of a path: "meeting" gives ./resources/icon/tab-meeting- with the
    // dash at the end.
    return checkableIcon(QStringLiteral("./resources/icon/tab-%1-").arg(QString::fromLatin1(name)), 32);
}

// MTC_ISZOOM is read as a boolean: the built-in false, or a text from the
// configuration file saying "false", "0", "no" or "off" (any letter case,
// blanks around ignored), selects the four-tab layout. Anything else keeps
// the meetings-only layout.
bool fourTabLayoutChosen()
{
    if (!globalconst().has(QStringLiteral("MTC_ISZOOM")))
        return false;
    const QVariant layoutSwitch = globalconst().get(QStringLiteral("MTC_ISZOOM"));
    if (layoutSwitch.userType() == QMetaType::Bool)
        return !layoutSwitch.toBool();
    // Only a boolean or a text can choose the four tabs; a value of another type, even the number
    // 0, keeps the meetings-only layout.
    if (layoutSwitch.userType() != QMetaType::QString)
        return false;
    static const QStringList offTexts = {QStringLiteral("false"), QStringLiteral("0"), QStringLiteral("no"),
                                         QStringLiteral("off")};
    // " No " becomes "no" and is found in the list, while an empty text is not.
    return offTexts.contains(layoutSwitch.toString().trimmed().toLower());
}

// The version check's address. The filter keeps the service's own spelling.
QString versionCheckUrl()
{
    const QString filter =
        ServiceFilter().where(QStringLiteral("costype"), clientOsCode()).toText(ServiceFilter::Spelling::Service);
    // checkVersion() compares the first record alone, so the sort order decides which published
    // version counts.
    return withQuery(registryPath("SSO_CVERSIONS_URL"), {{QStringLiteral("filter"), filter},
                                                         {QStringLiteral("sort"), QStringLiteral("-createdat")},
                                                         {QStringLiteral("nopage"), QStringLiteral("Y")}});
}

} // namespace

// The layout is decided in the initialiser list since both the factory table and create_top()
// depend on it. The address of the version check is worked out in the lambda's capture, on this
// thread; the worker gets only the finished text.
CMain::CMain(QWidget *parent) : QWidget(parent), m_fourTabs(fourTabLayoutChosen())
{
    setWindowTitle(QString::fromUtf8(kProductName));
    resize(1000, 700);
    setWindowIcon(QIcon(QString::fromLatin1(kLogo)));

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    // A factory left null marks a tab that this layout cannot open; LoadContainer() makes no form
    // for it.
    m_tabTable[M].factory = &cmainforms::makeMeetingsForm;
    if (m_fourTabs) {
        m_tabTable[C].factory = &cmainforms::makeContactsForm;
        m_tabTable[ME].factory = &cmainforms::makeMessagesForm;
        m_tabTable[Y].factory = &cmainforms::makeStorageForm;
    }

    // The version check is sent first and answered while the window is being
    // built; its outcome is acted on at the end of the building, as before.
    std::future<ServiceJson> versionAnswer =
        std::async(std::launch::async, [url = versionCheckUrl()] { return CQvHttp::get_json(url); });

    // The order counts: LoadContainer() hands each new form to m_notices together with its tab
    // button, so the buttons and the NoticeCentre must exist before it runs.
    create_top();
    mcenter();
    m_notices = new NoticeCentre(this);
    LoadContainer(M);
    // This waits for the worker's answer and may open a dialog, so the constructor can take as
    // long as the request does.
    checkVersion(std::move(versionAnswer));
}

CMain::~CMain() = default;

void CMain::create_top()
{
    m_tabs = new QButtonGroup(this);
    m_tabs->setExclusive(true);

    QWidget *top = nullptr;
    // The bar also serves as the switch for the rest of the method: it stays null in the
    // meetings-only layout.
    QHBoxLayout *bar = nullptr;
    if (m_fourTabs) {
        auto *box = new QGroupBox(this);
        box->setObjectName(QStringLiteral("M_tgroupbox"));
        bar = new QHBoxLayout(box);
        bar->addStretch();
        bar->addSpacing(210);
        top = box;
    } else {
        auto *title = new QLabel(QStringLiteral("澄汇云会议-企业版"), this);
        // The width is read once, so create_top() has to run after the resize in the constructor;
        // the title gets 1000 pixels and keeps them.
        title->setFixedSize(width(), 40);
        title->setAlignment(Qt::AlignCenter);
        title->setFont(QFont(QStringLiteral("Microsoft YaHei"), 12));
        top = title;
    }

    // All four buttons are made in both layouts, so tabButton() finds one for each tab; without a
    // bar they are merely hidden.
    for (int id = M; id <= Y; ++id) {
        const TabButtonSpec &spec = kTabButtons[id];
        auto *button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(spec.objectName));
        button->setText(QString::fromUtf8(spec.text));
        // Pictures only where the buttons can be seen: the meetings-only
        // layout never shows them, and reading eight pictures is not free.
        if (bar)
            button->setIcon(tabIcon(spec.icon));
        button->setIconSize(QSize(32, 32));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setCheckable(true);
        // This matches the first LoadContainer(M) call. Checking a button from code does not emit
        // clicked, so no form is loaded here.
        button->setChecked(id == M);
        m_tabs->addButton(button, id);
        connect(button, &QToolButton::clicked, this, [this, id] { LoadContainer(id); });
        if (bar)
            bar->addWidget(button);
        else
            button->hide();
    }

    // The search box and the header of the shared widgets, made alone.
    m_searchbox = QVCommonUIMainWindow::makeSearchbox(this).box;
    m_header = QVCommonUIMainWindow::makeHeader33(this);
    if (bar) {
        bar->addStretch();
        bar->addWidget(m_searchbox);
        bar->addSpacing(15);
        bar->addWidget(m_header);
    } else {
        m_searchbox->hide();
        m_header->hide();
    }
    m_layout->addWidget(top);
}

void CMain::mcenter()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame is centred on the area free of task bars, then the window follows its top left
    // corner. A 1000 by 700 frame on a free area of 1920 by 1040 starting at 0,0 lands at 460,170.
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void CMain::LoadContainer(int id)
{
    // One pass settles every tab: forms already made are shown or hidden, and a missing form is
    // made only for the tab asked for. An id without a factory makes nothing, yet the other forms
    // are still hidden.
    for (int tab = M; tab <= Y; ++tab) {
        TabEntry &entry = m_tabTable[tab];
        if (!entry.form) {
            if (tab == id && entry.factory) {
                entry.form = entry.factory(this);
                m_notices->formMade(entry.form, tabButton(tab));
                m_layout->addWidget(entry.form);
                // Qt does not show a child added to a window that is already visible, so a form
                // made on a later click needs this call.
                entry.form->show();
            }
        } else {
            entry.form->setVisible(tab == id);
        }
    }
}

// The range test comes before the array access, so ids such as -1 or 4 give nullptr.
QWidget *CMain::form(int id) const { return id >= M && id <= Y ? m_tabTable[id].form : nullptr; }

QAbstractButton *CMain::tabButton(int id) const { return m_tabs->button(id); }

bool CMain::isNewerVersion(const QString &published, const QString &ours) { return published > ours; }

void CMain::checkVersion(std::future<nlohmann::ordered_json> answered)
{
    QString newest;
    QString forcesign;
    try {
        const QString ours = globalconst().text(QStringLiteral("VERSION"));
        // get() waits for the worker and throws here whatever the worker threw, which is why it
        // stands inside the try block. A future gives its answer only once, hence it is moved in
        // by value.
        const ServiceJson answer = answered.get();
        // The list is tested for being empty before firstRecord() takes an entry from it. A failed
        // or empty answer ends the check without a message to the user.
        if (resultCode(answer) != qvresult::kSuccess || dataList(answer).empty())
            return;
        const ServiceJson &record = firstRecord(answer);
        newest = memberText(record, "cversion");
        forcesign = memberText(record, "forcesign");
        if (!isNewerVersion(newest, ours))
            return;
    } catch (const std::exception &e) {
        // A check that cannot be made counts as no newer version.
        reportServiceError(e);
        return;
    }

    const QString title = QStringLiteral("升级");
    // With "Y" the program quits after either answer, and Ok only opens the download page first.
    // With "N" it runs on after either answer. Any other value asks nothing.
    if (forcesign == QLatin1String("Y")) {
        const QString text = QStringLiteral("软件检测到有新版本v%1，此版本为强制更新，是否升级？").arg(newest);
        if (qvdialogs::askOkCancel(this, title, text) == QMessageBox::Ok)
            openUrl();
        quit();
    } else if (forcesign == QLatin1String("N")) {
        const QString text = QStringLiteral("软件检测到有新版本v%1，此版本为可跳过版本，是否升级？").arg(newest);
        if (qvdialogs::askOkCancel(this, title, text) == QMessageBox::Ok)
            openUrl();
    }
}

void CMain::openUrl() { qvdialogs::openWebPage(QString::fromLatin1(kDownloadPage)); }

void CMain::quit() { qvdialogs::quitProgram(); }

void CMain::closeEvent(QCloseEvent *event)
{
    // The meetings form releases the meeting engine when it closes.
    if (QWidget *meetings = m_tabTable[M].form)
        meetings->close();
    // The drive ends its transfers and waits for its workers.
    if (QWidget *drive = m_tabTable[Y].form)
        drive->close();
    // The window closes whatever the two forms made of their own close. A tab that was never
    // opened has no form, hence the tests above.
    event->accept();
}
