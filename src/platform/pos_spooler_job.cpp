/*
 * Drives a job from start to finish in chunks, withdrawing it when a step raises.
 */
#include "platform/pos_spooler_job.h"

#include "platform/pos_printing_service.h"

#include <algorithm>

void PosSpoolerJob::send(PosSpoolerJob &job, const QByteArray &bytes)
{
    try {
        job.start();
        for (qint64 done = 0; done < bytes.size();) {
            const qint64 took = job.write(bytes.constData() + done, std::min<qint64>(chunkBytes, bytes.size() - done));
            // Without progress the loop would never end, so taking nothing counts as a failure.
            if (took <= 0)
                throw PosPrintingException("The printer took no more bytes");
            done += took;
        }
        job.finish();
    } catch (...) {
        job.cancel();
        throw;
    }
}
