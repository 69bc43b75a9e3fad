// SPDX-License-Identifier: GPL-3.0-or-later
#include "InMemoryDefaultsStore.h"

namespace lullwick {

namespace {

// Keeps stored values and registered defaults in two maps, where a lookup tries the stored one
// first. Writes are counted, put in place through seed, and reported only when the stored value
// differs in validity, type or content. The type check matters because QVariant's == converts
// between numbers: int 1 equals true there, but is a change here.
bool same(const QVariant& a, const QVariant& b) {
    return a.isValid() == b.isValid() && a.metaType() == b.metaType() && a == b;
}

} // namespace

InMemoryDefaultsStore::InMemoryDefaultsStore(QObject* parent) : DefaultsStore(parent) {}

void InMemoryDefaultsStore::registerDefaults(const QVariantMap& defaults) {
    registered_.insert(defaults);
}

bool InMemoryDefaultsStore::boolValue(const QString& key) const {
    const QVariant value = object(key);
    // No conversion: a stored int 1 reads as false, even over a registered default of true.
    return value.metaType().id() == QMetaType::Bool && value.toBool();
}

QVariant InMemoryDefaultsStore::object(const QString& key) const {
    const auto stored = values_.constFind(key);
    if (stored != values_.constEnd()) {
        return *stored;
    }
    return registered_.value(key);
}

void InMemoryDefaultsStore::setObject(const QString& key, const QVariant& value) {
    write(key, value);
}

void InMemoryDefaultsStore::setBool(const QString& key, bool value) {
    write(key, value);
}

void InMemoryDefaultsStore::seed(const QString& key, const QVariant& value) {
    if (value.isValid()) {
        values_.insert(key, value);
    } else {
        values_.remove(key);
    }
}

void InMemoryDefaultsStore::failWrites(const QString& problem) {
    if (problem != problem_) {
        problem_ = problem;
        emit problemChanged();
    }
}

int InMemoryDefaultsStore::writeCount() const {
    int total = 0;
    for (const int count : writes_) {
        total += count;
    }
    return total;
}

void InMemoryDefaultsStore::changeOutside(const QString& key, const QVariant& value) {
    // A missing key gives an invalid value, so adding or removing a key also counts as a change.
    const QVariant before = values_.value(key);
    if (value.isValid()) {
        values_.insert(key, value);
    } else {
        values_.remove(key);
    }
    if (!same(before, values_.value(key))) {
        emit valueChanged(key);
        emit valueChangedOutside(key);
    }
}

void InMemoryDefaultsStore::write(const QString& key, const QVariant& value) {
    // Counted before the comparison, so rewriting an equal value raises the count but emits
    // nothing.
    ++writes_[key];
    const QVariant before = values_.value(key);
    seed(key, value);
    if (!same(before, values_.value(key))) {
        emit valueChanged(key);
    }
}

} // namespace lullwick
