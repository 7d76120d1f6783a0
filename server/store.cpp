#include "store.h"

Store Store::open(const std::string& database) {
    const auto starts = [&](std::string_view prefix) { return database.rfind(prefix, 0) == 0; };
    if (starts("sqlite:")) return Store{std::make_unique<SqliteStore>(database.substr(7))};
    if (starts("postgresql://") || starts("postgres://")) return Store{std::make_unique<PostgresStore>(database)};
    throw std::runtime_error("database: \"" + database + "\" is neither sqlite:PATH nor postgresql://...");
}
