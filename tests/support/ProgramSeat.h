#pragma once

#include "TestInstallation.h"

#include "foundation/config/AppState.h"
#include "foundation/data/CurrentClub.h"
#include "foundation/data/MainDataModule.h"

#include <gtest/gtest.h>

namespace qel::test {

// One seat of the program on the test server: an installation of its own, the current-club
// object and the main data module with the main, objects and user databases connected (check
// serverAddress() first and skip without it).
class ProgramSeat {
public:
    ProgramSeat() : m_install(Access::Server), m_verein(m_install.state), m_dm(m_install.state, &m_verein)
    {
        EXPECT_TRUE(m_dm.ConnectIB());
        EXPECT_TRUE(m_dm.ConnectODB());
        EXPECT_TRUE(m_dm.ConnectUDB());
    }

    AppState& state() { return m_install.state; }
    TDM& dm() { return m_dm; }
    const QString& home() const { return m_install.home(); }

private:
    TestInstallation m_install;
    TVEREIN m_verein;
    TDM m_dm;
};

} // namespace qel::test
