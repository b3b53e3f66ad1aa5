/*
 * Grows a byte array on demand and reports a failed allocation as an exception.
 */
#include "core/DataBuffer.h"

#include <new>

#include "core/Exception.h"

namespace System {

DataBuffer::~DataBuffer()
{
    delete[] data;
}

void DataBuffer::allocMemory(std::uint32_t count)
{
    if (capacity < count) {
        // Emptied before allocating, so a throw leaves an empty buffer and not a dangling pointer.
        delete[] data;
        data = nullptr;
        size = 0;
        capacity = 0;
        data = new (std::nothrow) std::uint8_t[count];
        if (data == nullptr) {
            throw makeWin32Exception("System::DataBuffer::allocMemory", 14);
        }
        capacity = count;
    }
    size = count;
}

}  // namespace System
