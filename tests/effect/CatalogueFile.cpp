/*
 * Parses the catalogue text in one pass that changes mode at the first "== " heading: lines before
 * it are rows, and from there on each line kept goes to the body last named, so no row can follow
 * a body.
 */
#include "CatalogueFile.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/Text.h"

const CatalogueRow& Catalogue::byClass(const std::string& className) const
{
    for (const CatalogueRow& row : rows) {
        if (row.className == className) {
            return row;
        }
    }
    throw std::runtime_error("no catalogue row for " + className);
}

Catalogue readCatalogue()
{
    Catalogue catalogue;
    std::ifstream in(std::string(std::getenv("QV_SOURCE_DIR")) + "/tests/effect/data/catalogue.txt");
    if (!in) {
        throw std::runtime_error("catalogue.txt not found");
    }
    std::string line;
    std::vector<std::string>* body = nullptr;
    while (std::getline(in, line)) {
        // Applies inside bodies too, so a body cannot hold an empty line or one that starts with
        // #.
        if (line.empty() || line[0] == '#') {
            continue;
        }
        if (line.rfind("== ", 0) == 0) {
            // Adding to a std::map leaves its other elements in place, so the pointer stays valid.
            body = &catalogue.bodies[line.substr(3)];
            continue;
        }
        if (body != nullptr) {
            body->push_back(line);
            continue;
        }
        const auto fields = System::split(line, '|');
        if (fields.size() != 9) {
            throw std::runtime_error("bad catalogue line: " + line);
        }
        CatalogueRow row{std::stoi(fields[0]), fields[1], fields[2], std::stoi(fields[3]), std::stoi(fields[4]),
                         std::stoi(fields[5]), fields[6], fields[7], {}};
        std::istringstream operations(fields[8]);
        std::string operation;
        while (operations >> operation) {
            // In a row of class A, "blur" becomes Effect::A::blur and "B::blur" becomes
            // Effect::B::blur.
            const bool ofBase = operation.find("::") != std::string::npos;
            row.pending.push_back("Effect::" + (ofBase ? operation : row.className + "::" + operation));
        }
        catalogue.rows.push_back(std::move(row));
    }
    return catalogue;
}
