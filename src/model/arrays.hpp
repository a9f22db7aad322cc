#pragma once
// Arrays indexed from 1, as every label of the run is: a plane label, a vertex
// label and a family number are the row index itself. Reserving gives the shape;
// releasing frees the storage.
#include <cassert>
#include <cstddef>
#include <vector>

namespace tavex {

template <class T>
class Array {
 public:
  void reserve_rows(size_t n) { v_.assign(n, T{}); }
  void resize_rows(size_t n) { v_.resize(n, T{}); }  // keeps rows 1..min(old, n)
  void release() { std::vector<T>().swap(v_); }
  size_t size() const { return v_.size(); }
  bool empty() const { return v_.empty(); }
  T& operator()(size_t i) {
    assert(i >= 1 && i <= v_.size());
    return v_[i - 1];
  }
  const T& operator()(size_t i) const {
    assert(i >= 1 && i <= v_.size());
    return v_[i - 1];
  }
  T* data() { return v_.data(); }
  const T* data() const { return v_.data(); }

 private:
  std::vector<T> v_;
};

// R x C, row r is the record of item r.
template <class T>
class Table {
 public:
  void reserve_rows(size_t rows, size_t cols) {
    rows_ = rows;
    cols_ = cols;
    v_.assign(rows * cols, T{});
  }
  void resize_rows(size_t rows) {  // keeps rows 1..min(old, rows); columns unchanged
    rows_ = rows;
    v_.resize(rows * cols_, T{});
  }
  void release() {
    std::vector<T>().swap(v_);
    rows_ = cols_ = 0;
  }
  size_t rows() const { return rows_; }
  size_t cols() const { return cols_; }
  bool empty() const { return v_.empty() && rows_ == 0; }
  T& operator()(size_t r, size_t c) {
    assert(r >= 1 && r <= rows_ && c >= 1 && c <= cols_);
    return v_[(r - 1) * cols_ + (c - 1)];
  }
  const T& operator()(size_t r, size_t c) const {
    assert(r >= 1 && r <= rows_ && c >= 1 && c <= cols_);
    return v_[(r - 1) * cols_ + (c - 1)];
  }
  T* row(size_t r) { return v_.data() + (r - 1) * cols_; }  // columns 1..C at [0..C-1]
  const T* row(size_t r) const { return v_.data() + (r - 1) * cols_; }

 private:
  std::vector<T> v_;
  size_t rows_ = 0;
  size_t cols_ = 0;
};

}  // namespace tavex
