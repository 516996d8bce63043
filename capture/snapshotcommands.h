#pragma once

#include "programinfo.h"

class MessageBox;
class ProcessStarter;
class Snapshotter;

// "Capture &Snapshot" and "&Directory".
class SnapshotCommands {
public:
    SnapshotCommands(Snapshotter& snapshots, ProcessStarter& starter, MessageBox& messages,
                     ProgramInfo program)
        : m_snapshots(snapshots), m_starter(starter), m_messages(messages),
          m_program(std::move(program)) {}

    void mSnapshot_Click();
    void mDirectory_Click();

private:
    Snapshotter& m_snapshots;
    ProcessStarter& m_starter;
    MessageBox& m_messages;
    ProgramInfo m_program;
};
