// Entry point of the production "Veltrions - Tesmar".
#include "veltrions/tesmar/Demo.h"

int main() {
    AppSettings settings;
    tesmar::FillSettings(settings);
    return tesmar::RunDemo(settings);
}
