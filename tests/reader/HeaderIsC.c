/* The public header must compile as C: the writer's hosts may be C programs. */
#include "kestrelpdfr.h"

int ReaderHeaderIsC(void) {
    KpdfrPageExCallback callback = 0;
    return callback == 0 && KPDFR_KIND_SCAN == 0x04;
}
