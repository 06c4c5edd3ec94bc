#pragma once
// Keywords kept one after another in one buffer, each read as a view: a table of a million
// keywords is two allocations instead of a million, and reading them in order reads
// neighbouring bytes.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace LinkEngineDetail {

class KeywordList {
public:
    void reserve(std::size_t keywords, std::size_t bytes) {
        ends_.reserve(keywords);
        bytes_.reserve(bytes);
    }
    void push_back(std::string_view keyword) {
        bytes_ += keyword;
        ends_.push_back(bytes_.size());
        longest_ = std::max(longest_, keyword.size());
    }

    std::size_t size() const { return ends_.size(); }
    std::string_view operator[](std::size_t i) const {
        const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(bytes_).substr(begin, ends_[i] - begin);
    }
    std::size_t longest() const { return longest_; }

private:
    std::string bytes_;
    std::vector<std::size_t> ends_;
    std::size_t longest_ = 0;
};

}  // namespace LinkEngineDetail
