#pragma once
// A response body that sends one byte range of an open file, read in chunks,
// so that a large file never sits whole in memory. A file rewritten while it is
// sent ends the answer short rather than sending parts of two versions.

#include <boost/beast/core/file.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/optional.hpp>
#include <cstdint>
#include <utility>

#include "platform/files/file_identity.h"
#include "platform/files/whole_file.h"

namespace tavrin::host::serve {

struct FileRangeBody {
  struct value_type {
    boost::beast::file file;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    platform::FileIdentity identity;  // of the version the answer's head describes
  };

  static std::uint64_t size(const value_type& body) { return body.length; }

  class writer {
   public:
    using const_buffers_type = boost::asio::const_buffer;

    template <bool isRequest, class Fields>
    writer(boost::beast::http::header<isRequest, Fields>&, value_type& body) : body_(body), remain_(body.length) {}

    void init(boost::beast::error_code& ec) { body_.file.seek(body_.offset, ec); }

    boost::optional<std::pair<const_buffers_type, bool>> get(boost::beast::error_code& ec) {
      if (remain_ == 0) {
        ec = {};
        return boost::none;
      }
      const std::size_t wanted = remain_ < sizeof chunk_ ? static_cast<std::size_t>(remain_) : sizeof chunk_;
      const std::size_t count = body_.file.read(chunk_, wanted, ec);
      if (ec) return boost::none;
      // The file shrank or changed under us: the rest would not belong to what went before.
      if (count == 0 || !platform::stillSame(body_.file.native_handle(), body_.identity)) {
        ec = boost::beast::http::error::short_read;
        return boost::none;
      }
      remain_ -= count;
      return std::make_pair(const_buffers_type(chunk_, count), remain_ > 0);
    }

   private:
    value_type& body_;
    std::uint64_t remain_;
    char chunk_[16 * 1024];
  };
};

}  // namespace tavrin::host::serve
