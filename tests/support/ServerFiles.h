#pragma once

#include <QString>

namespace qel::test {

// The account the test server runs under when it has one of its own (the test script names it
// when it runs as root), else empty: the server then runs as the tests' user.
QString serverAccount();

// Hands the file or folder at `path` (below the temporary folder) to the test server's account
// as an installation hands it its data folder: the file's folder and the folders above it up to
// the temporary folder take the group of the server's account with group rights and the
// set-group-id bit (mode 2770), a file group read and write (0660); others get nothing. Nothing
// changes when the server runs as the tests' user, nor for a missing path or one elsewhere.
void shareWithServer(const QString& path);

// Creates the folder (with the missing ones above it) and hands it to the server's account.
void makeServerFolder(const QString& folder);

} // namespace qel::test
