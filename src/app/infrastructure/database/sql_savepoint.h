#pragma once

#include <string>

namespace kavren {

class SqlRunner;

// Statements that commit together or not at all. Being a savepoint it nests: inside an open
// transaction it becomes part of it, alone it is a transaction of its own. Rolled back when it goes
// out of scope unreleased. Statements of other operations that run while it is open (interleaved at
// a co_await) belong to it as well, so hold it across synchronous work only.
class SqlSavepoint {
public:
    // Runs on the given runner, so its three statements are prepared once and reused.
    SqlSavepoint(SqlRunner& sql, const std::string& name);
    ~SqlSavepoint();
    SqlSavepoint(const SqlSavepoint&) = delete;
    SqlSavepoint& operator=(const SqlSavepoint&) = delete;

    void release();

private:
    SqlRunner& sql_;
    std::string release_;
    std::string rollback_;
    bool open_ = true;
};

} // namespace kavren
