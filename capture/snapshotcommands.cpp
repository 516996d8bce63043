#include "snapshotcommands.h"

#include "messagebox.h"
#include "processstarter.h"
#include "snapshotter.h"

using namespace Qt::StringLiterals;

void SnapshotCommands::mSnapshot_Click() {
    if (const auto failure = m_snapshots.dosnapshot()) {
        m_messages.show(u"No snapshot was taken: "_s + failure->description);
    }
}

void SnapshotCommands::mDirectory_Click() {
    if (!m_starter.start(u"xdg-open"_s, {m_program.folder})) {
        m_messages.show(u"Could not open the folder \"%1\": the desktop's opener (xdg-open) "
                        u"could not be started."_s.arg(m_program.folder));
    }
}
