// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <string>
#include <vector>

#include "settings/Settings.h"

namespace lectoria::test {

/// A profile kept in memory that records the order of writes.
class MemoryProfile : public settings::ProfileStore
{
public:
    // A missing key gives back the fallback without storing it, so reads never add to writes.
    int ReadInt(const std::string& key, int fallback) override
    {
        const auto found = ints.find(key);
        return found == ints.end() ? fallback : found->second;
    }
    std::string ReadString(const std::string& key, const std::string& fallback) override
    {
        const auto found = strings.find(key);
        return found == strings.end() ? fallback : found->second;
    }
    // Every call appends its key to writes, even when the same value is already stored, so writes
    // can repeat a key and keeps the order of calls; ints and strings are separate maps, so one
    // key can sit in both.
    void WriteInt(const std::string& key, int value) override
    {
        ints[key] = value;
        writes.push_back(key);
    }
    void WriteString(const std::string& key, const std::string& value) override
    {
        strings[key] = value;
        writes.push_back(key);
    }
    // Nothing is kept outside memory, so a flush always reports success.
    bool Flush() override { return true; }

    std::map<std::string, int> ints;
    std::map<std::string, std::string> strings;
    std::vector<std::string> writes;
};

} // namespace lectoria::test
