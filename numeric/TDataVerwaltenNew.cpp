#include "numeric/TDataVerwaltenNew.h"

TDataVerwaltenNew::TDataVerwaltenNew(platform::Window* parent, const char* name)
    : name_(name ? std::string(name).substr(0, kNameLength) : std::string("Time Series")), parent_(parent)
{
}

// The series frame and graph windows belong to the parent's window tree.
TDataVerwaltenNew::~TDataVerwaltenNew() = default;
