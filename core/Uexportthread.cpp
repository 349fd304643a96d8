/*
 * Uploads goods. It erases the register's goods area, then drains the byte queue slice by slice
 * and writes each slice's whole records starting at the running record counter.
 */
#include "Uexportthread.h"

#include <algorithm>
#include <vector>

void ExportThread::exchange() {
    // A failed erase leaves nothing written.
    m_lastResult = qv_talvek_erase_goods(m_session);
    if (m_lastResult != 0)
        return;
    std::vector<uint8_t> buffer(m_sliceSize);
    for (;;) {
        const uint32_t used = qv_buf_getused(m_queue);
        if (used == 0)
            break;
        const uint32_t n = std::min(used, m_sliceSize);
        if (n == 0)
            break;  // a zero slice would never drain the queue
        qv_buf_get(m_queue, buffer.data(), n, 1);
        // Records are numbered from m_recordCounter onward, and the counter grows by each slice's
        // count.
        const uint32_t count = n / TALVEK_GOODS_SIZE;
        m_lastResult = qv_talvek_write_goods(m_session, buffer.data(),
                                             static_cast<uint16_t>(m_recordCounter),
                                             static_cast<uint16_t>(count));
        if (m_lastResult != 0)
            break;
        m_recordCounter += count;
        m_cancel = notifyProgress(m_recordCounter);
        // Stops on cancel, or once FullCount records are written even if data is still queued.
        if (m_cancel || m_recordCounter >= FullCount)
            break;
    }
}
