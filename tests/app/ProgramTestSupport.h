#pragma once

// The whole program as main() builds it, in temporary folders: an installation folder with
// the templates of the build and the documents the program opens, a fresh home folder and a
// user folder. The prompter answers like a cautious user (every question not planned by the
// test gets "Nein" or "Abbrechen").

#include "ModalDialogs.h"
#include "TestInstallation.h"

#include "app/Program.h"
#include "app/Subsystems.h"

#include "foundation/app/AppContext.h"
#include "foundation/data/CurrentClub.h"
#include "foundation/config/AppState.h"
#include "foundation/interaction/ScriptedPrompter.h"
#include "foundation/sql/SqlHelpers.h"
#include "shell/ui/MainWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace qel::test {

inline QStringList errorsOf(const ScriptedPrompter& prompter)
{
    QStringList errors;
    for (const ScriptedPrompter::Message& message : prompter.messages())
        if (message.kind == ScriptedPrompter::MessageKind::Error)
            errors << message.text;
    return errors;
}

class FreshProgram {
public:
    FreshProgram()
    {
        prompter.setDecliningUnplanned(true);
        m_roots.installDir = m_root.filePath(QStringLiteral("install"));
        m_roots.homeDir = m_root.filePath(QStringLiteral("home"));
        m_roots.userDir = m_root.filePath(QStringLiteral("user"));
        m_roots.currentUser = QStringLiteral("tester");
        makeInstallation(m_roots.installDir);
        m_program = std::make_unique<Program>(m_roots);
        registerSubsystems(m_program->mainWindow());
    }

    // Ends the program as "Beenden" does and starts it again on the same folders.
    void restart()
    {
        main().close();
        m_program.reset();
        m_program = std::make_unique<Program>(m_roots);
        registerSubsystems(m_program->mainWindow());
        start();
    }

    TfMain& main() { return m_program->mainWindow(); }
    AppContext& context() { return m_program->context(); }

    // The first activation: databases made from the templates and connected; the federal
    // state the start asks for is left open.
    void start()
    {
        main().show();
        ModalCloser closer;
        ASSERT_TRUE(main().FormActivate());
        ASSERT_TRUE(errorsOf(prompter).isEmpty()) << qPrintable(errorsOf(prompter).join(u'\n'));
        EXPECT_EQ(closer.closed().size(), 1) << "the federal state is asked at the first start";
    }

    // Club 1 with a bookkeeping of its own, made current as the user does in the club box.
    void chooseClubWithBookkeeping()
    {
        ASSERT_TRUE(ExecuteIBSQL(context().mainDatabase(),
                                 QStringLiteral("insert into T_VEREINE (ID_VE, VEREIN, NAME, MITFIBU) values (?, ?, ?, ?)"),
                                 {1, QStringLiteral("Sonnenschein"), QStringLiteral("KGV Sonnenschein e.V."),
                                  QStringLiteral("J")}));
        context().currentClub().Refresh();
        context().setCurrentClub(1);
        ASSERT_EQ(context().state().pID_VE, 1);
    }

    ScriptedPrompter prompter;

private:
    static void makeInstallation(const QString& folder)
    {
        QDir().mkpath(folder + QStringLiteral("/FIBU"));
        for (const char* name : {"TEMPLATE.FDB", "QEL_OBJECTS_TEMPLATE.FDB", "USR_TEMPLATE.FDB", "FIBU/FBTEMPLATE.FDB"}) {
            const QString file = QString::fromLatin1(name);
            ASSERT_TRUE(QFile::copy(installDir() + file, folder + u'/' + file)) << name;
            QFile::setPermissions(folder + u'/' + file, QFile::ReadOwner | QFile::WriteOwner);
        }
        // The manual as the build makes it; the other documents are stand-ins.
        ASSERT_TRUE(QFile::copy(installDir() + QStringLiteral("qel_handbuch.pdf"), folder + QStringLiteral("/qel_handbuch.pdf")))
            << "the build made no manual";
        for (const char* name : {"Updates_QEL.pdf", "Ansprechpartner.pdf", "DB_Info/index.html",
                                 "FIBUDB_Info/index.html", "ODB_Info/index.html"}) {
            const QString file = folder + u'/' + QString::fromLatin1(name);
            QDir().mkpath(QFileInfo(file).absolutePath());
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write("%PDF-1.4\n");
        }
    }

    QTemporaryDir m_root;
    TfMain::Roots m_roots;
    ScopedPrompter m_scope{prompter};
    std::unique_ptr<Program> m_program;
};

} // namespace qel::test
