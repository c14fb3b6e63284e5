#pragma once

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class CLogin;
class CMain;
class QWidget;
class SignInTask;

// The start-up sequence up to and including the picture cache: data folder,
// configuration, command line, system database, picture cache. Returns the
// exit status when the program must end here (help, version, a bad command
// line). Other failures are thrown.
[[nodiscard]] std::optional<int> sys_init(const QStringList &args);

// Loads the remembered session. When it may be refreshed, the refresh, the
// user fetch and the first synchronisation start at once on a thread of their
// own (the GUI thread meanwhile builds the first window) and the running task
// is returned; nullptr when the user must sign in.
[[nodiscard]] SignInTask *startRememberedSession();

// The first window: the login window, busy with `resume` when given. Once a
// sign-in is done there, the main window opens in its place and `mainOpened`
// is told of it.
[[nodiscard]] std::unique_ptr<CLogin> makeLoginWindow(SignInTask *resume,
                                                      std::function<void(QWidget *mainWindow)> mainOpened = {});

// The main window with the product's style sheet, shown centred on the screen
// of `opener`. It deletes itself when closed.
CMain *openMainWindow(const QWidget *opener);
