/*
 * Reads and writes whole files in binary mode, so the line ends that crlf makes reach the disk
 * unchanged.
 */
#include "FileText.h"

#include <fstream>
#include <iterator>

namespace TestSupport {

std::string readText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string crlf(const std::string& text)
{
    std::string result;
    for (char c : text) {
        // Expects bare LF: a text that already has "\r\n" would get "\r\r\n".
        if (c == '\n') {
            result += '\r';
        }
        result += c;
    }
    return result;
}

}  // namespace TestSupport
