#pragma once

#include "foundation/app/MailService.h"

namespace qel {

class TStorage;

// The mail sender of the running program, on the user's mail settings as they are at the
// moment of each call (the settings dialog may change them between two runs).
class SettingsMailService final : public MailService {
public:
    explicit SettingsMailService(TStorage& vars) : m_vars(vars) {}

    bool CheckSMTPDaten() override;
    void send(const MailRequest& mail) override;

private:
    TStorage& m_vars;
};

} // namespace qel
