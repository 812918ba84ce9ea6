/*
 * Pairs each JSON key with its /Info name; the row order is the order in which DocumentInfoJson
 * writes them.
 */
#include "InfoKeys.h"

namespace kpdfr {

const InfoKey kInfoKeys[] = {
    {"author", PDF_NAME(Author)},
    {"creator", PDF_NAME(Creator)},
    {"title", PDF_NAME(Title)},
    {"producer", PDF_NAME(Producer)},
    {"subject", PDF_NAME(Subject)},
    {"keyWords", PDF_NAME(Keywords)},
    {"creationDate", PDF_NAME(CreationDate)},
    {"modifiedDate", PDF_NAME(ModDate)},
};
const size_t kInfoKeyCount = sizeof(kInfoKeys) / sizeof(kInfoKeys[0]);

} // namespace kpdfr
