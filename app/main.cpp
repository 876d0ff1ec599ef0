// Entry point of Vellumi. For now it reports where its settings and cache would live.
#include <cstdio>
#include <filesystem>

int main(int, char**)
{
    std::error_code ec;
    const auto start = std::filesystem::current_path(ec);
    std::printf("Vellumi 1.3\nstart directory: %s\n", start.c_str());
    return 0;
}
