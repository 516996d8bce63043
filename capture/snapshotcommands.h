/*
 * Holds the snapshotter, opener and message box by reference and a copy of the program info, so
 * the three referenced objects must outlive it; its two handlers use nothing else.
 */
#pragma once

#include "programinfo.h"

class MessageBox;
class Opener;
class Snapshotter;

// "Capture &Snapshot" and "&Directory".
class SnapshotCommands {
public:
    SnapshotCommands(Snapshotter& snapshots, Opener& opener, MessageBox& messages,
                     ProgramInfo program)
        : m_snapshots(snapshots), m_opener(opener), m_messages(messages),
          m_program(std::move(program)) {}

    void mSnapshot_Click();
    void mDirectory_Click();

private:
    Snapshotter& m_snapshots;
    Opener& m_opener;
    MessageBox& m_messages;
    ProgramInfo m_program;
};
