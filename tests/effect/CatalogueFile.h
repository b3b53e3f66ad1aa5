#pragma once

#include <map>
#include <string>
#include <vector>

// The golden catalogue of the built-in effects, tests/effect/data/catalogue.txt:
// the one place that states each class's row, its section body and the
// operations it declares without a body.
struct CatalogueRow {
    int position = 0;
    std::string className;
    std::string name;
    int kind = 0;
    int media = 0;
    int filterMedia = 0;
    std::string category;
    std::string flags;
    // Each as "Effect::<class>::<operation>", the class being the row's unless the entry names a base.
    std::vector<std::string> pending;
};

struct Catalogue {
    std::vector<CatalogueRow> rows;
    // Section body (lines without their CR LF) by effect name.
    std::map<std::string, std::vector<std::string>> bodies;

    // The row of a class by its name without "Effect::"; raises when there is none.
    const CatalogueRow& byClass(const std::string& className) const;
};

Catalogue readCatalogue();
