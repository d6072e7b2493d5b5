#pragma once

// The wizard in this process, offscreen, against the sample installation:
// the fixtures that log on, script the data selection dialog and run the
// road, shared by the wizard's tests.

#include <gtest/gtest.h>

#include <unistd.h>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTableWidget>
#include <QTimer>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/TForm1.h"
#include "app/TWizardApplication.h"
#include "controls/TxWizard.h"
#include "dialogs/IProcessForm.h"
#include "dialogs/TProcessLauncher.h"
#include "platform/AtomicFile.h"
#include "platform/FrameworkSettings.h"
#include "platform/MessageDialog.h"
#include "platform/Paths.h"
#include "tests/app/TestInstallation.h"
#include "tests/support/FirebirdFixtures.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/support/WidgetTestSupport.h"

namespace rendo::test {

inline const std::string kProgram = RENDO_BIN_DIR "/soranis-rendo";

// The sample installation and a mutex folder of this test's own.
class Wizard : public ::testing::Test {
protected:
    Wizard() : Wizard(TestInstallation::Shared()) {}
    // On another installation (one on the server, say).
    explicit Wizard(const TestInstallation& installation)
        : m_runtime("XDG_RUNTIME_DIR", m_dir.path()),
          m_common("RENDO_COMMON_APPDATA", installation.commonAppData),
          m_registry("RENDO_REGISTRY", installation.registryFile),
          m_docs("XDG_DOCUMENTS_DIR", m_dir.path()),
          m_config("XDG_CONFIG_HOME", m_dir.file("config")) {
        platform::resetFrameworkSettings();
    }
    ~Wizard() override { platform::resetFrameworkSettings(); }

    // Answers the logon dialog when it opens (stand-alone, or client/server).
    static void logOnWhenAsked(const char* code, const char* password, bool server = false) {
        onNextModal(
            [=](QWidget* logon) {
                if (server) {
                    logon->findChild<QRadioButton*>("btnCS")->click();
                }
                saveScreenshot(logon, server ? QStringLiteral("wizard-logon-server")
                                             : QStringLiteral("wizard-logon"));
                logon->findChild<QLineEdit*>("txtOpCode")->setText(QString::fromLatin1(code));
                logon->findChild<QLineEdit*>("txtPassword")->setText(QString::fromLatin1(password));
                logon->findChild<QPushButton*>("OKBtn")->click();
            },
            30000);
    }

    // Runs `act` on the wizard window once it is shown and logged on (polled
    // from the event loop that the wizard runs).
    static void whenWizardShown(std::function<void(TForm1*)> act) {
        auto* timer = new QTimer(qApp);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
            if (QApplication::activeModalWidget()) {
                return;
            }
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* form = qobject_cast<TForm1*>(w);
                if (form && form->isVisible() && form->LoggedOn()) {
                    timer->stop();
                    timer->deleteLater();
                    act(form);
                    return;
                }
            }
        });
        timer->start(50);
    }

    TempDir m_dir;
    ScopedEnv m_runtime;
    ScopedEnv m_common;
    ScopedEnv m_registry;
    ScopedEnv m_docs;
    ScopedEnv m_config;
    platform::ScriptedMessages m_messages;
};

// The data selection dialog as a script: each launch takes the next folder
// ("" answers Cancel) and records its parameter lines.
struct TScriptedSelection : QObject, IProcessForm {
    static inline std::deque<std::string> choices;
    static inline std::vector<std::vector<std::string>> launches;

    int Execute(bool modal) override {
        deleteLater();
        EXPECT_TRUE(modal);
        if (choices.empty()) {
            ADD_FAILURE() << "the data selection opened once more than scripted";
            return 2;
        }
        const std::string folder = choices.front();
        choices.pop_front();
        if (folder.empty()) {
            return 2;  // cancelled: CurrentDataPath as it was
        }
        platform::frameworkSettings().Sys.CurrentDataPath = folder;
        return 1;
    }
    void SetParams(const std::vector<std::string>& lines) override { launches.push_back(lines); }

    static QObject* Create() { return new TScriptedSelection; }
    static void Register(TProcessLauncher& launcher) {
        launcher.RegisterProcessForm(&TScriptedSelection::Create, "HmDataSenkaku");
    }
};

inline std::string datasetFolder(int rec) {
    char name[16];
    std::snprintf(name, sizeof name, "data/%04d", rec);
    return platform::joinPath(TestInstallation::Shared().dataDir, name);
}

inline std::string bytesOf(const std::string& path) {
    const auto bytes = platform::readFileBytes(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// How many items (SISAN) an intermediate file holds.
inline int itemsIn(const std::string& file) {
    const std::string bytes = bytesOf(file);
    int items = 0;
    for (std::size_t at = bytes.find("<SISAN "); at != std::string::npos;
         at = bytes.find("<SISAN ", at + 1)) {
        ++items;
    }
    return items;
}

inline QStringList rowsOf(QTableWidget* list) {
    QStringList rows;
    for (int r = 0; r < list->rowCount(); ++r) {
        rows << list->item(r, 0)->text() + "=" + list->item(r, 1)->text();
    }
    return rows;
}

class WizardRoad : public Wizard {
protected:
    WizardRoad() : WizardRoad(TestInstallation::Shared()) {}
    explicit WizardRoad(const TestInstallation& installation) : Wizard(installation) {
        TScriptedSelection::choices.clear();
        TScriptedSelection::launches.clear();
    }
    static int run(const std::vector<std::string>& arguments = {}) {
        return TWizardApplication::Run(arguments, kProgram, &TScriptedSelection::Register);
    }
    static QPushButton* button(TForm1* form, const char* name) {
        return form->findChild<QPushButton*>(name);
    }

    // Logs on, chooses `dataset`, puts `file` into the file field, goes on to
    // the summary, runs `beforeFinish` there (the wizard in m_form) and
    // presses 完了. The wizard's result code.
    int finishInto(const std::string& dataset, const std::string& file,
                   const std::function<void()>& beforeFinish = {}) {
        logOnWhenAsked("12", "tanto", m_server);
        TScriptedSelection::choices = {dataset};
        whenWizardShown([&](TForm1* form) {
            auto* next = button(form, "Button2");
            next->click();
            button(form, "btnDataSentaku")->click();
            next->click();
            form->findChild<QLineEdit*>("Edit4a")->setText(QString::fromStdString(file));
            next->click();
            ASSERT_EQ(form->Wizard1()->ActivePage(), "page5");
            m_form = form;
            if (beforeFinish) {
                beforeFinish();
            }
            m_messages.clear();
            next->click();
        });
        return run();
    }

    bool m_server = false;     // log on in client/server mode
    TForm1* m_form = nullptr;  // the wizard that finishInto drives
};

// Client/server: the installation lives on the project's Firebird server on
// loopback, which the wizard reaches only through it.
class WizardServer : public WizardRoad {
protected:
    WizardServer() : WizardRoad(installation()) { m_server = true; }
    ~WizardServer() override {
        s_installation.reset();
        s_folder.reset();
        s_local.reset();
    }
    // The installation on the server, built for the test that is starting.
    static const TestInstallation& installation() {
        const auto server = testServer();
        if (!server) {
            // Runs in CI: a missing server is a failure, never a skip.
            throw std::runtime_error("RENDO_TEST_SERVER_STATE is not set: run through ctest");
        }
        s_folder.emplace(*server, "wizard");
        s_local.emplace();
        s_installation = TestInstallation::Build(s_local->path(), server->address,
                                                 platform::joinPath(s_folder->path(), "data"));
        return *s_installation;
    }
    static std::string datasetOnServer(int rec) {
        char name[8];
        std::snprintf(name, sizeof name, "%04d", rec);
        return platform::joinPath(platform::joinPath(s_folder->path(), "data"), name);
    }

    static inline std::optional<TestServerFolder> s_folder;
    static inline std::optional<TempDir> s_local;
    static inline std::optional<TestInstallation> s_installation;
};

}  // namespace rendo::test
