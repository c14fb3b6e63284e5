// The window gallery: signs the demo user in against a development service
// of its own and opens every window and dialog of the client in turn, the
// way a user reaches them, checking each (windowaudit) and, with --out,
// picturing each and writing an index page.
//
//     gallery [--out DIR] [--picture FILE]
//
// Exit status 0 when every window passed, 1 when one broke a rule (each
// finding is printed with the window's name and the rule), 2 when the
// gallery could not start.

#include "galleryrunner.h"

#include "base/globalconst.h"
#include "controller/basicdata/clogin.h"
#include "controller/basicdata/ugrpmainform.h"
#include "controller/basicdata/ugrpright.h"
#include "controller/basicdata/viewportrows.h"
#include "controller/cmain.h"
#include "controller/meeting/cjoinmeeting.h"
#include "controller/meeting/crightnowcreatemeeting.h"
#include "controller/meeting/interface/meetengine.h"
#include "controller/meeting/qvmainright.h"
#include "controller/meeting/umettingmainform.h"
#include "controller/message/uchatform.h"
#include "controller/message/umsgmainform.h"
#include "controller/message/wscreenshot.h"
#include "appstartup.h"
#include "controller/storage/cstgmain2.h"
#include "controller/storage/stgbrowsermodel.h"
#include "controller/storage/stgdriveport.h"
#include "controller/storage/ustgconst.h"
#include "devserver.h"
#include "lib/clientinfo.h"
#include "lib/startup.h"
#include "model/initdb.h"
#include "tempinstallation.h"
#include "view/qttranslations.h"
#include "view/qvcommonuilistview.h"
#include "view/qvcommonuimenu.h"
#include "view/windowplacement.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QJsonObject>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <iostream>

namespace
{

using Place = GalleryRunner::Place;
using After = GalleryRunner::After;

// Waits until `ready` holds (the service answered, a listing arrived).
bool waitFor(const std::function<bool()> &ready, int ms = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!ready()) {
        if (clock.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

template <typename W> W *named(QWidget *in, const char *objectName)
{
    return in ? in->findChild<W *>(QString::fromLatin1(objectName)) : nullptr;
}

void click(QAbstractButton *button)
{
    if (button)
        button->click();
}

// The pop-up menu shown now (the newest one).
QVCommonUIMenu00 *shownMenu()
{
    QVCommonUIMenu00 *found = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *menu = qobject_cast<QVCommonUIMenu00 *>(w); menu && menu->isVisible())
            found = menu;
    }
    return found;
}

void chooseEntry(const QString &text)
{
    if (QVCommonUIMenu00 *menu = shownMenu()) {
        // A pop-up goes away once an entry is chosen, as under the pointer.
        menu->hide();
        for (QPushButton *b : menu->entries()) {
            if (b->text() == text) {
                b->click();
                return;
            }
        }
    }
}

// The picture the screenshot tool works on: the one given, or a made-up
// desktop with a few shapes to select from.
QPixmap toolPicture(const QString &file)
{
    QPixmap picture(file);
    if (!picture.isNull())
        return picture;
    const QSize size = QGuiApplication::primaryScreen()->size();
    picture = QPixmap(size);
    picture.fill(QColor(0x2D, 0x5B, 0x8C));
    QPainter painter(&picture);
    painter.fillRect(QRect(120, 100, size.width() / 2, size.height() / 2), QColor(0xF2, 0xF2, 0xF7));
    painter.fillRect(QRect(size.width() / 2, size.height() / 3, 300, 200), QColor(0xFF, 0xCC, 0x00));
    return picture;
}

// --- sign-in -------------------------------------------------------------

CMain *signIn(GalleryRunner &g)
{
    // The start-up code's own sign-in window: it opens the main window once
    // the sign-in is done.
    CLogin *login = makeLoginWindow(nullptr).release();
    login->setAttribute(Qt::WA_DeleteOnClose);
    g.capture(
        QStringLiteral("登录"), nullptr, [login] { windowplacement::showCentredOnScreen(login); }, Place::Centred,
        After::Keep);
    auto *utel = named<QLineEdit>(login, "sso_login_lineedit_utel");
    auto *password = named<QLineEdit>(login, "sso_login_lineedit_password");
    if (!utel || !password)
        return nullptr;

    // The hints of empty fields.
    utel->clear();
    g.picture(QStringLiteral("登录 · 空白"), login, nullptr);
    utel->setText(QString::fromLatin1(DevServer::kDemoUtel));
    password->setText(QStringLiteral("wrong-pass"));
    QTest::keyClick(password, Qt::Key_Return);
    waitFor([login] { return !login->isSigningIn(); });
    g.picture(QStringLiteral("登录 · 密码错误"), login, nullptr);
    login->show_randomlogin();
    g.picture(QStringLiteral("登录 · 验证码登录"), login, nullptr);
    login->show_passwordlogin();

    // Enter in the password field signs in; the main window follows.
    password->setText(QString::fromLatin1(DevServer::kDemoPassword));
    g.capture(
        QStringLiteral("主窗口 · 会议"), nullptr, [password] { QTest::keyClick(password, Qt::Key_Return); },
        Place::Centred, After::Keep);
    CMain *main = nullptr;
    waitFor([&main] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *m = qobject_cast<CMain *>(w); m && m->isVisible())
                main = m;
        }
        return main != nullptr;
    });
    return main;
}

// --- meetings ------------------------------------------------------------

void meetings(GalleryRunner &g, CMain *main)
{
    auto *form = qobject_cast<UmettingMainForm *>(main->form(CMain::M));
    if (!form)
        return;

    g.capture(
        QStringLiteral("会议 · 菜单"), main, [form] { click(named<QPushButton>(form, "common_left_menu_btn")); },
        Place::Free, After::Keep);
    g.capture(QStringLiteral("会议日程"), main, [] { chooseEntry(QStringLiteral("会议日程")); });
    g.capture(QStringLiteral("会议历史"), main, [form] { click(form->actionButton(2)); });

    // The join dialog, its message, and the password dialog that replaces it.
    QWidget *join = g.capture(
        QStringLiteral("加入会议"), main, [form] { click(form->actionButton(0)); }, Place::Centred, After::Keep);
    if (join) {
        click(named<QPushButton>(join, "Btn00"));
        g.picture(QStringLiteral("加入会议 · 会议号为空"), join, main);
        form->joinDialog()->meetingNumberEdit()->setText(QString::fromLatin1("8001000002"));
        QWidget *pwd = g.capture(
            QStringLiteral("会议密码"), main,
            [form] { QTest::keyClick(form->joinDialog()->meetingNumberEdit(), Qt::Key_Return); }, Place::Centred,
            After::Keep);
        if (pwd)
            QTest::keyClick(pwd, Qt::Key_Escape);
        if (form->joinDialog())
            form->joinDialog()->close();
    }
    g.capture(QStringLiteral("正在进入会议"), main, [form] { form->_Wait2meeting(); });

    // The instant meeting and the pickers it opens.
    auto *instant = qobject_cast<CRightNowCreateMeeting *>(g.capture(
        QStringLiteral("即时会议"), main, [form] { click(form->actionButton(1)); }, Place::Centred, After::Keep));
    if (instant) {
        g.capture(QStringLiteral("选择会议帐户"), instant, [instant] { click(instant->accountButton()); });
        g.capture(QStringLiteral("添加拨入国家/地区"), instant,
                  [instant] { click(named<QPushButton>(instant, "cl_country")); });
        g.capture(QStringLiteral("提醒 · 未选会议帐户"), instant, [instant] { click(instant->startButton()); });
        click(instant->advancedButton());
        g.picture(QStringLiteral("即时会议 · 高级选项"), instant, main);
        instant->close();
    }
    g.capture(QStringLiteral("预约会议"), main, [form] { click(form->actionButton(3)); });

    // A reservation of the day: its menu and the form in edit mode.
    if (QVMainRight *row = form->dayListWidget()->findChild<QVMainRight *>()) {
        g.capture(
            QStringLiteral("会议 · 日程行菜单"), main, [row] { click(named<QPushButton>(row, "Btnmemu01")); },
            Place::Free, After::Keep);
        g.capture(QStringLiteral("预约会议 · 编辑"), row, [] { chooseEntry(QStringLiteral("编辑")); });
    }
}

// --- contacts ------------------------------------------------------------

QTreeWidgetItem *firstRowOf(QTreeWidget *tree, const QString &kind)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->data(0, rowrole::Kind).toString() == kind)
            return *it;
    }
    return nullptr;
}

// Brings the row into view and gives back the button of its widget.
QPushButton *rowButton(QTreeWidget *tree, QTreeWidgetItem *item, const char *objectName)
{
    for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
        p->setExpanded(true);
    tree->scrollToItem(item, QAbstractItemView::PositionAtTop);
    QWidget *row = nullptr;
    waitFor([&] { return (row = tree->itemWidget(item, 0)) != nullptr; }, 3000);
    return row ? named<QPushButton>(row, objectName) : nullptr;
}

void openRowMenuEntry(GalleryRunner &g, CMain *main, QTreeWidget *tree, const QString &kind, const QString &menuName,
                      const QString &entry, const QString &windowName)
{
    QTreeWidgetItem *item = firstRowOf(tree, kind);
    if (!item)
        return;
    QPushButton *button = rowButton(tree, item, "funcBtn");
    if (!button)
        return;
    if (!g.capture(
            menuName, main, [button] { click(button); }, Place::Free, After::Keep))
        return;
    g.capture(windowName, main, [entry] { chooseEntry(entry); });
}

// The own profile and another member's card, from a group's member grid.
void memberWindows(GalleryRunner &g, CMain *main, UGrpMainForm *form)
{
    // The group's pane: the pane of the friend shown before may not be gone yet.
    QWidget *pane = form->rightContent();
    auto *grid = pane ? pane->findChild<QTableWidget *>() : nullptr;
    if (!grid)
        return;
    bool own = false;
    bool other = false;
    for (int r = 0; r < grid->rowCount(); ++r) {
        for (int c = 0; c < grid->columnCount(); ++c) {
            const QTableWidgetItem *item = grid->item(r, c);
            if (!item)
                continue;
            const bool mine = item->data(rowrole::UserId).toString() == QLatin1String(DevServer::kDemoUserId);
            if ((mine && own) || (!mine && other))
                continue;
            grid->scrollToItem(item);
            QWidget *cell = nullptr;
            waitFor([&] { return (cell = grid->cellWidget(r, c)) != nullptr; }, 3000);
            auto *header = cell ? named<QLabel>(cell, "header51") : nullptr;
            if (!header)
                continue;
            g.capture(mine ? QStringLiteral("我的资料") : QStringLiteral("成员资料"), main,
                      [header] { QTest::mouseClick(header, Qt::LeftButton); });
            (mine ? own : other) = true;
        }
    }
}

void contacts(GalleryRunner &g, CMain *main)
{
    main->LoadContainer(CMain::C);
    click(main->tabButton(CMain::C));
    auto *form = qobject_cast<UGrpMainForm *>(main->form(CMain::C));
    if (!form)
        return;
    g.picture(QStringLiteral("主窗口 · 联系人"), main, nullptr);
    // The form builds a new tree whenever its contents change: asked for at each step.
    if (!form->tree())
        return;

    g.capture(
        QStringLiteral("联系人 · 添加菜单"), main, [form] { click(named<QPushButton>(form, "common_add_btn")); },
        Place::Free, After::Keep);
    g.capture(QStringLiteral("添加好友"), main, [] { chooseEntry(QStringLiteral("添加好友")); });

    // The labels are filled when their section opens.
    for (int i = 0; i < form->tree()->topLevelItemCount(); ++i) {
        if (form->tree()->topLevelItem(i)->text(0) == QStringLiteral("标签"))
            form->tree()->topLevelItem(i)->setExpanded(true);
    }
    openRowMenuEntry(g, main, form->tree(), QStringLiteral("label_friend"), QStringLiteral("联系人 · 标签菜单"),
                     QStringLiteral("新建好友标签"), QStringLiteral("好友标签"));
    openRowMenuEntry(g, main, form->tree(), QStringLiteral("friend"), QStringLiteral("联系人 · 好友菜单"),
                     QStringLiteral("推荐给朋友"), QStringLiteral("选择联系人"));
    openRowMenuEntry(g, main, form->tree(), QStringLiteral("friend"), QStringLiteral("联系人 · 好友菜单"),
                     QStringLiteral("删除好友"), QStringLiteral("删除好友"));

    // A friend's details in the right pane, and its menu.
    if (QTreeWidgetItem *item = firstRowOf(form->tree(), QStringLiteral("friend"))) {
        form->tree()->setCurrentItem(item);
        Q_EMIT form->tree()->itemClicked(item, 0);
        g.picture(QStringLiteral("联系人 · 好友详情"), main, nullptr);
        if (auto *pane = qobject_cast<UGrpRight *>(form->rightContent())) {
            if (g.capture(
                    QStringLiteral("联系人 · 详情菜单"), main, [pane] { click(named<QPushButton>(pane, "funcBtn")); },
                    Place::Free, After::Keep))
                g.capture(QStringLiteral("好友备注和标签"), main,
                          [] { chooseEntry(QStringLiteral("设置备注和标签")); });
        }
    }

    // The groups side.
    if (auto *groups = named<QAbstractButton>(form, "BtnS_r")) {
        groups->click();
        GalleryRunner::settle();
        g.picture(QStringLiteral("联系人 · 群组"), main, nullptr);
        // The friends' tree is replaced by a new one: the form's own, not the one going.
        if (QTreeWidget *groupTree = form->tree()) {
            if (QTreeWidgetItem *item = firstRowOf(groupTree, QStringLiteral("group"))) {
                groupTree->setCurrentItem(item);
                Q_EMIT groupTree->itemClicked(item, 0);
                g.picture(QStringLiteral("联系人 · 群组详情"), main, nullptr);
                memberWindows(g, main, form);
            }
            openRowMenuEntry(g, main, groupTree, QStringLiteral("group"), QStringLiteral("联系人 · 群组菜单"),
                             QStringLiteral("退出该群"), QStringLiteral("退出群聊"));
        }
    }
}

// --- messages ------------------------------------------------------------

void messages(GalleryRunner &g, CMain *main, const QString &pictureFile)
{
    main->LoadContainer(CMain::ME);
    click(main->tabButton(CMain::ME));
    auto *form = qobject_cast<UmsgMainForm *>(main->form(CMain::ME));
    if (!form)
        return;
    g.picture(QStringLiteral("主窗口 · 消息"), main, nullptr);

    QTreeWidget *tree = form->tree();
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->text(0).isEmpty() && qobject_cast<QVCommonUIListView *>(tree->itemWidget(*it, 0))) {
            // Chosen as a user chooses it: its group open, its row marked.
            if ((*it)->parent())
                (*it)->parent()->setExpanded(true);
            tree->setCurrentItem(*it);
            form->ontree_clicked(*it, 0);
            break;
        }
    }
    auto *chat = form->findChild<UchatForm *>();
    if (!chat)
        return;
    g.picture(QStringLiteral("消息 · 会话"), main, nullptr);
    // The expression panel opens inside the chat pane, above its tool bar.
    chat->albums_pop();
    QTest::qWait(300);
    g.picture(QStringLiteral("消息 · 表情"), main, nullptr);

    const QPixmap frozen = toolPicture(pictureFile);
    g.capture(
        QStringLiteral("截图工具"), nullptr,
        [frozen] {
            auto *tool = new WScreenshot(frozen);
            tool->setAttribute(Qt::WA_DeleteOnClose);
            tool->showFullScreen();
        },
        Place::Free);
}

// --- drive ---------------------------------------------------------------

void drive(GalleryRunner &g, CMain *main)
{
    main->LoadContainer(CMain::Y);
    click(main->tabButton(CMain::Y));
    auto *form = qobject_cast<CStgMain2 *>(main->form(CMain::Y));
    if (!form)
        return;
    StgBrowserModel *model = form->browserModel();
    waitFor([model] { return !model->entries().empty() && !model->busy(); });
    g.picture(QStringLiteral("主窗口 · 云盘"), main, nullptr);

    g.capture(
        QStringLiteral("云盘 · 添加菜单"), main, [form] { form->show_add_menu(); }, Place::Free);
    g.capture(
        QStringLiteral("云盘 · 侧栏菜单"), main, [form] { form->show_sidebar_menu(); }, Place::Free);

    click(form->thumButton());
    g.picture(QStringLiteral("云盘 · 缩略图"), main, nullptr);
    click(form->listButton());

    const auto entries = model->entries();
    for (const StgEntry &entry : entries) {
        if (!entry.isFolder()) {
            g.capture(QStringLiteral("文件详情"), main, [form, entry] { form->port()->showDetails(entry); });
            break;
        }
    }
    // The demo's pictures are in the folder "照片".
    for (const StgEntry &entry : entries) {
        if (entry.isFolder() && entry.name == QStringLiteral("照片")) {
            model->setCurrentEntry(entry);
            model->openCurrent();
            waitFor([model] { return !model->busy() && !model->entries().empty(); });
            break;
        }
    }
    for (const StgEntry &entry : model->entries()) {
        if (!entry.isFolder() && LST_PIC_EXT.contains(entry.ext.toLower())) {
            model->setCurrentEntry(entry);
            model->openCurrent();
            g.picture(QStringLiteral("云盘 · 图片查看"), main, nullptr);
            break;
        }
    }
    g.capture(QStringLiteral("传输列表"), main, [form] { form->change_mode_to_transport(); });
    form->change_mode_to_recycle();
    waitFor([model] { return !model->busy(); });
    g.picture(QStringLiteral("云盘 · 回收站"), main, nullptr);
}

// --- the meetings-only layout and the upgrade box --------------------------

void layoutsAndUpgrade(GalleryRunner &g, DevServer &server)
{
    // The layout the configuration gives unless told otherwise: meetings only.
    globalconst().set(QStringLiteral("MTC_ISZOOM"), true);
    g.capture(QStringLiteral("主窗口 · 仅会议"), nullptr, [] { openMainWindow(nullptr); });
    globalconst().set(QStringLiteral("MTC_ISZOOM"), false);

    // A newer version the user may skip: the box comes while the window is built.
    const QJsonObject record{{"id", "900"},
                             {"costype", clientOsCode()},
                             {"cversion", "99.0"},
                             {"forcesign", "N"},
                             {"createdat", "2099-01-01 00:00:00"}};
    if (!server.putRecord(QStringLiteral("cversions"), record, QString(), QStringLiteral("900")))
        return;
    QPointer<CMain> upgraded;
    g.capture(QStringLiteral("升级"), nullptr, [&upgraded] { upgraded = openMainWindow(nullptr); });
    if (upgraded)
        upgraded->close();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("gallery"));
    // Qt's own buttons in Chinese, as the client has them.
    installQtChineseTexts(app);
    QCommandLineParser args;
    args.addHelpOption();
    args.addOption({QStringLiteral("out"), QStringLiteral("Write one PNG per window and index.html here."),
                    QStringLiteral("dir")});
    args.addOption({QStringLiteral("picture"), QStringLiteral("The picture the screenshot tool works on."),
                    QStringLiteral("file")});
    args.process(app);
    const QString out =
        args.isSet(QStringLiteral("out")) ? QDir(args.value(QStringLiteral("out"))).absolutePath() : QString();
    const QString picture = args.isSet(QStringLiteral("picture"))
                                ? QFileInfo(args.value(QStringLiteral("picture"))).absoluteFilePath()
                                : QString();

    // The development service with its demo account, and an installation
    // folder of the client's own (its resources are the product's).
    DevServer server;
    if (!server.start()) {
        std::cerr << "gallery: the development service did not start: " << server.errorString().toStdString()
                  << std::endl;
        return 2;
    }
    TempInstallation install;
    QByteArray config = TempInstallation::devConfig(server.baseUrl());
    config.replace("[common]\n", "[common]\nmtc_iszoom = false\n");
    if (!install.isValid() || !install.writeConfig(config) ||
        !QFile::link(QStringLiteral(QV_SOURCE_ROOT "/resources"), install.filePath(QStringLiteral("resources")))) {
        std::cerr << "gallery: no installation folder" << std::endl;
        return 2;
    }
    QDir::setCurrent(install.path());
    load_ini();
    init_db_qvsys();
    MeetEngine::instance().setLibraryPath(QStringLiteral(ZADUZI_LIBRARY_PATH));

    GalleryRunner g(out);
    CMain *main = signIn(g);
    if (main) {
        meetings(g, main);
        contacts(g, main);
        messages(g, main, picture);
        drive(g, main);
        layoutsAndUpgrade(g, server);
    } else {
        std::cerr << "gallery: the sign-in did not open the main window" << std::endl;
    }
    g.writeIndex();

    std::cout << "gallery: " << g.covered().size() << " windows:";
    for (const QString &name : g.covered())
        std::cout << " " << name.toStdString() << ";";
    std::cout << std::endl;
    for (const windowaudit::Finding &f : g.findings())
        std::cout << "FAIL " << f.toString().toStdString() << std::endl;
    if (!out.isEmpty())
        std::cout << "gallery: pictures and index.html in " << out.toStdString() << std::endl;
    // The windows go before the service and the installation folder do.
    for (QWidget *w : QApplication::topLevelWidgets())
        w->hide();
    return main && g.findings().isEmpty() ? 0 : 1;
}
