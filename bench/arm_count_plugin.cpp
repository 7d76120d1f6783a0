// A QEMU TCG plugin that counts the guest instructions executed between two
// marker functions of the program (by default countBegin and countEnd of
// snowtrek-one-frame), in total and by the function they belong to, for
// bench/arm_count.sh. Built for the host, loaded by qemu-arm:
//   qemu-arm -plugin arm_count.so[,begin=NAME,end=NAME] -d plugin -D LOG PROGRAM...
// QEMU names only the program's own functions; an instruction of a shared library
// is given as the library's file and the offset in it ("@/path/libc.so.6+0x1f2a4"),
// which bench/arm_count.sh turns into a name.
//
// The few entry points of QEMU's plugin interface it uses are declared here as
// its documentation gives them (version 1 of the interface, QEMU 4.2 to 8.x).
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <cstring>
#include <map>
#include <string>
#include <vector>

extern "C" {
using qemu_plugin_id_t = uint64_t;
struct qemu_info_t;
struct qemu_plugin_tb;
struct qemu_plugin_insn;
enum qemu_plugin_cb_flags { QEMU_PLUGIN_CB_NO_REGS };
void qemu_plugin_register_vcpu_tb_trans_cb(qemu_plugin_id_t, void (*)(qemu_plugin_id_t, qemu_plugin_tb*));
void qemu_plugin_register_vcpu_tb_exec_cb(qemu_plugin_tb*, void (*)(unsigned int, void*), qemu_plugin_cb_flags,
                                          void*);
void qemu_plugin_register_atexit_cb(qemu_plugin_id_t, void (*)(qemu_plugin_id_t, void*), void*);
size_t qemu_plugin_tb_n_insns(const qemu_plugin_tb*);
qemu_plugin_insn* qemu_plugin_tb_get_insn(const qemu_plugin_tb*, size_t);
const char* qemu_plugin_insn_symbol(const qemu_plugin_insn*);
void* qemu_plugin_insn_haddr(const qemu_plugin_insn*);
void qemu_plugin_outs(const char*);
}

namespace {

// One translated block: a straight run of instructions that always executes whole.
struct Block {
    std::string function;  // empty in a shared library
    uintptr_t hostAddress;  // of its first instruction, in this process
    uint32_t instructions;
    uint64_t runs = 0;  // while counting
    enum { plain, begin, end } marker;
};

std::string beginName = "countBegin", endName = "countEnd";
std::vector<Block*> blocks;  // never freed: QEMU may run a block until it exits
bool counting = false;
uint64_t total = 0;

void onBlock(unsigned int, void* data) {
    Block& b = *static_cast<Block*>(data);
    if (b.marker == Block::begin) counting = true;
    if (b.marker == Block::end) counting = false;
    if (!counting || b.marker != Block::plain) return;
    b.runs++;
    total += b.instructions;
}

void onTranslate(qemu_plugin_id_t, qemu_plugin_tb* tb) {
    const size_t n = qemu_plugin_tb_n_insns(tb);
    if (n == 0) return;
    const qemu_plugin_insn* first = qemu_plugin_tb_get_insn(tb, 0);
    const char* name = qemu_plugin_insn_symbol(first);
    Block* b = new Block{name ? name : "", uintptr_t(qemu_plugin_insn_haddr(first)), uint32_t(n), 0, Block::plain};
    if (b->function == beginName) b->marker = Block::begin;
    if (b->function == endName) b->marker = Block::end;
    blocks.push_back(b);
    qemu_plugin_register_vcpu_tb_exec_cb(tb, onBlock, QEMU_PLUGIN_CB_NO_REGS, b);
}

// The guest's libraries are mapped into this process from their files: the map
// says which file and where in it an address lies.
std::string placeInFile(uintptr_t address) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        std::istringstream f(line);
        uintptr_t start, end, offset;
        char dash;
        std::string perms, device, inode, path;
        if (!(f >> std::hex >> start >> dash >> end >> perms >> offset >> device >> inode >> path)) continue;
        if (address < start || address >= end) continue;
        char place[64];
        std::snprintf(place, sizeof place, "+0x%" PRIxPTR, address - start + offset);
        return "@" + path + place;
    }
    return "(unknown)";
}

void onExit(qemu_plugin_id_t, void*) {
    std::map<std::string, uint64_t> byFunction;
    for (const Block* b : blocks)
        if (b->runs) byFunction[b->function.empty() ? placeInFile(b->hostAddress) : b->function] += b->runs * b->instructions;
    std::multimap<uint64_t, std::string, std::greater<>> ranked;
    for (const auto& [name, count] : byFunction)
        if (count) ranked.emplace(count, name);
    char line[512];
    std::snprintf(line, sizeof line, "total %" PRIu64 "\n", total);
    qemu_plugin_outs(line);
    for (const auto& [count, name] : ranked) {
        std::snprintf(line, sizeof line, "%" PRIu64 " %s\n", count, name.c_str());
        qemu_plugin_outs(line);
    }
}

}  // namespace

extern "C" {
__attribute__((visibility("default"))) int qemu_plugin_version = 1;

__attribute__((visibility("default"))) int qemu_plugin_install(qemu_plugin_id_t id, const qemu_info_t*, int argc,
                                                               char** argv) {
    for (int i = 0; i < argc; i++) {
        if (std::strncmp(argv[i], "begin=", 6) == 0) beginName = argv[i] + 6;
        if (std::strncmp(argv[i], "end=", 4) == 0) endName = argv[i] + 4;
    }
    qemu_plugin_register_vcpu_tb_trans_cb(id, onTranslate);
    qemu_plugin_register_atexit_cb(id, onExit, nullptr);
    return 0;
}
}
