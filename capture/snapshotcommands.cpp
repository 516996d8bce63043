/*
 * Menu handlers: one takes a snapshot and shows any failure's description in a message box, and
 * the other has the opener open the program folder.
 */
#include "snapshotcommands.h"

#include "messagebox.h"
#include "opener.h"
#include "snapshotter.h"

using namespace Qt::StringLiterals;

void SnapshotCommands::mSnapshot_Click() {
    if (const auto failure = m_snapshots.dosnapshot()) {
        m_messages.show(u"No snapshot was taken: "_s + failure->description);
    }
}

void SnapshotCommands::mDirectory_Click() {
    m_opener.open(m_program.folder, u"the folder \"%1\""_s.arg(m_program.folder));
}
