#include "DefaultsStore.h"

namespace lullwick {

DefaultsStore::DefaultsStore(QObject* parent) : QObject(parent) {}
DefaultsStore::~DefaultsStore() = default;

} // namespace lullwick
