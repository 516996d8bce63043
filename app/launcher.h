#pragma once

#include "programinfo.h"

#include <QString>

class MessageBox;
class Opener;
class ProcessStarter;

// Starts further copies of the program, and opens the help pages in the system's browser.
class Launcher {
public:
    Launcher(ProcessStarter& starter, Opener& opener, MessageBox& messages, ProgramInfo program)
        : m_starter(starter), m_opener(opener), m_messages(messages),
          m_program(std::move(program)) {}

    void mLaunchInstance_Click();
    void m5Instances_Click();
    void mAboutTarnwell_Click();
    void mProducts_Click();

    // The maker's site: the help pages shipped beside the executable.
    QString siteAddress() const;

    static constexpr int instancesAtOnce = 10;

private:
    bool launchCopy();

    ProcessStarter& m_starter;
    Opener& m_opener;
    MessageBox& m_messages;
    ProgramInfo m_program;
};
