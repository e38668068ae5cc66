#pragma once
// The trees of data/chaid_reference.txt (grown by make_chaid_reference.R):
// numbers by key (a key may repeat, e.g. one ".node" line per node) and the
// tree text of each case as one string with CR LF line ends.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "numeric/fixture_reader.h"

struct ChaidReference {
    std::map<std::string, std::vector<Series>> numbers;
    std::map<std::string, std::string> trees;

    static const ChaidReference& Get()
    {
        static const ChaidReference ref = [] {
            ChaidReference r;
            ForEachFixtureLine("chaid_reference.txt", [&r](const std::string& key, std::istream& in, std::istream& file) {
                if (key.size() > 5 && key.compare(key.size() - 5, 5, ".tree") == 0) {
                    int lines = 0;
                    in >> lines;
                    std::string text, line;
                    for (int i = 0; i < lines && std::getline(file, line); ++i)
                        text += line + "\r\n";
                    r.trees[key.substr(0, key.size() - 5)] = text;
                } else {
                    r.numbers[key].push_back(ReadNumbers(in));
                }
            });
            return r;
        }();
        return ref;
    }

    // The first line of that key.
    static const Series& Values(const std::string& key)
    {
        static const Series none;
        const auto& n = Get().numbers;
        const auto it = n.find(key);
        if (it == n.end()) {
            ADD_FAILURE() << "no reference " << key;
            return none;
        }
        return it->second.front();
    }
    static const std::vector<Series>& Lines(const std::string& key) { return Get().numbers.at(key); }
    static const std::string& Tree(const std::string& name) { return Get().trees.at(name); }
};
