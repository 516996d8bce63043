/*
 * Presents one message at a time and counts any that arrive meanwhile.
 */
#include "messagebox.h"

void MessageBox::show(const QString& text) {
    if (m_open) {
        ++m_withheld;
        return;
    }
    m_open = true;
    present(text);
    m_open = false;
}
