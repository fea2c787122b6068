#include "frontends/record/deflate.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace record {

namespace {

constexpr std::size_t Window = 32'768;
constexpr int MinMatch = 3;
constexpr int MaxMatch = 258;
// Earlier run ends looked at for each match: past a few dozen, the same ones come back.
constexpr int Chain = 64;
// Tokens are put in blocks a stretch at a time: each block's Huffman codes follow the
// picture's parts as they change.
constexpr std::size_t Stretch = 512;
// A run end is hashed with the pixel before it and the bytes after.
constexpr std::size_t HashBytes = 8;
// Shorter than this, a match is looked for among the starts of runs too.
constexpr std::size_t ShortMatch = 8;
constexpr int HashBits = 16;

constexpr std::array<int, 29> LengthBase = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67,
	83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> LengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5,
	5, 0};
constexpr std::array<int, 30> DistanceBase = {1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257, 385, 513,
	769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> DistanceExtra = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10,
	11, 11, 12, 12, 13, 13};
// The order in which the code lengths' own code lengths are sent.
constexpr std::array<int, 19> CodeLengthOrder = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

constexpr int EndOfBlock = 256;
constexpr int LiteralLengthCodes = 286;
constexpr int DistanceCodes = 30;
constexpr int CodeLengthCodes = 19;

int length_code(int length)
{
	int c = 28;
	while (LengthBase[static_cast<std::size_t>(c)] > length) {
		--c;
	}
	return c;
}

int distance_code(int distance)
{
	int c = 29;
	while (DistanceBase[static_cast<std::size_t>(c)] > distance) {
		--c;
	}
	return c;
}

struct Codes {
	std::array<std::uint8_t, MaxMatch + 1> length{};
	std::array<std::uint8_t, Window + 1> distance{};
	Codes()
	{
		for (int l = MinMatch; l <= MaxMatch; ++l) {
			length[static_cast<std::size_t>(l)] = static_cast<std::uint8_t>(length_code(l));
		}
		for (int d = 1; d <= static_cast<int>(Window); ++d) {
			distance[static_cast<std::size_t>(d)] = static_cast<std::uint8_t>(distance_code(d));
		}
	}
};

const Codes& codes()
{
	static const Codes table;
	return table;
}

// Bits, least significant first, as deflate packs them.
class BitWriter {
public:
	explicit BitWriter(std::string& out) : out_(out) {}

	void put(std::uint32_t value, int bits)
	{
		pending_ |= static_cast<std::uint64_t>(value) << count_;
		count_ += bits;
		while (count_ >= 8) {
			out_.push_back(static_cast<char>(pending_ & 0xFF));
			pending_ >>= 8;
			count_ -= 8;
		}
	}

	void finish()
	{
		if (count_ > 0) {
			out_.push_back(static_cast<char>(pending_ & 0xFF));
		}
		pending_ = 0;
		count_ = 0;
	}

private:
	std::string& out_;
	std::uint64_t pending_ = 0;
	int count_ = 0;
};

// Huffman code lengths for the counts, none longer than limit: when the tree grows too deep,
// the counts are halved (none to 0) and it is built again, which flattens it.
template <std::size_t N>
std::array<std::uint8_t, N> code_lengths(std::array<std::uint32_t, N> counts, int limit)
{
	std::array<std::uint8_t, N> lengths{};
	std::vector<std::size_t> symbols;
	for (std::size_t i = 0; i < N; ++i) {
		if (counts[i] != 0) {
			symbols.push_back(i);
		}
	}
	if (symbols.size() == 1) {
		lengths[symbols[0]] = 1;
	}
	if (symbols.size() <= 1) {
		return lengths;
	}
	struct Node {
		std::uint64_t weight;
		int left;
		int right; // a leaf's symbol when left is -1
	};
	for (;;) {
		std::sort(symbols.begin(), symbols.end(),
			[&](std::size_t a, std::size_t b) { return counts[a] != counts[b] ? counts[a] < counts[b] : a < b; });
		// Two queues: the leaves in order of weight, and the joined nodes, made in order too.
		std::vector<Node> nodes;
		for (const std::size_t s : symbols) {
			nodes.push_back({counts[s], -1, static_cast<int>(s)});
		}
		const std::size_t leaves = nodes.size();
		std::size_t next_leaf = 0;
		std::size_t next_joined = leaves;
		const auto lightest = [&] {
			if (next_leaf < leaves && (next_joined >= nodes.size() || nodes[next_leaf].weight <= nodes[next_joined].weight)) {
				return static_cast<int>(next_leaf++);
			}
			return static_cast<int>(next_joined++);
		};
		for (std::size_t k = 1; k < leaves; ++k) {
			const int a = lightest();
			const int b = lightest();
			nodes.push_back({nodes[static_cast<std::size_t>(a)].weight + nodes[static_cast<std::size_t>(b)].weight, a, b});
		}
		// Depths from the root down: every node comes after its children.
		std::vector<int> depth(nodes.size(), 0);
		int deepest = 0;
		for (std::size_t i = nodes.size(); i-- > leaves;) {
			depth[static_cast<std::size_t>(nodes[i].left)] = depth[i] + 1;
			depth[static_cast<std::size_t>(nodes[i].right)] = depth[i] + 1;
		}
		for (std::size_t i = 0; i < leaves; ++i) {
			lengths[static_cast<std::size_t>(nodes[i].right)] = static_cast<std::uint8_t>(depth[i]);
			deepest = std::max(deepest, depth[i]);
		}
		if (deepest <= limit) {
			return lengths;
		}
		for (const std::size_t s : symbols) {
			counts[s] = (counts[s] + 1) / 2;
		}
	}
}

// The canonical codes of the lengths, bit-reversed, as they are written.
template <std::size_t N>
std::array<std::uint16_t, N> canonical_codes(const std::array<std::uint8_t, N>& lengths)
{
	std::array<int, 16> per_length{};
	for (const std::uint8_t l : lengths) {
		++per_length[l];
	}
	per_length[0] = 0;
	std::array<int, 16> next{};
	int code = 0;
	for (std::size_t bits = 1; bits < 16; ++bits) {
		code = (code + per_length[bits - 1]) << 1;
		next[bits] = code;
	}
	std::array<std::uint16_t, N> out{};
	for (std::size_t i = 0; i < N; ++i) {
		if (lengths[i] == 0) {
			continue;
		}
		int value = next[lengths[i]]++;
		int reversed = 0;
		for (int b = 0; b < lengths[i]; ++b) {
			reversed = reversed << 1 | (value & 1);
			value >>= 1;
		}
		out[i] = static_cast<std::uint16_t>(reversed);
	}
	return out;
}

// A literal (length 0, value the byte) or a match (length, distance).
struct Token {
	std::uint16_t length;
	std::uint16_t value;
};

// At least two codes, so that each code is complete or the one of a single bit deflate allows.
template <std::size_t N>
void at_least_two(std::array<std::uint32_t, N>& counts)
{
	for (std::size_t i = 0; i < N && std::count_if(counts.begin(), counts.end(), [](std::uint32_t c) { return c != 0; }) < 2; ++i) {
		if (counts[i] == 0) {
			counts[i] = 1;
		}
	}
}

using LiteralCounts = std::array<std::uint32_t, LiteralLengthCodes>;
using DistanceCounts = std::array<std::uint32_t, DistanceCodes>;

// How often each literal, length and distance code comes in some tokens.
struct Counts {
	LiteralCounts literals{};
	DistanceCounts distances{};

	void add(std::span<const Token> tokens)
	{
		const Codes& table = codes();
		for (const Token& t : tokens) {
			if (t.length == 0) {
				++literals[t.value];
			} else {
				++literals[257u + table.length[t.length]];
				++distances[table.distance[t.value]];
			}
		}
	}

	void add(const Counts& other)
	{
		for (std::size_t i = 0; i < literals.size(); ++i) {
			literals[i] += other.literals[i];
		}
		for (std::size_t i = 0; i < distances.size(); ++i) {
			distances[i] += other.distances[i];
		}
	}
};

// One block's Huffman codes, made for its tokens' counts, and the header that describes them.
class Block {
public:
	explicit Block(Counts counts)
	{
		counts.literals[EndOfBlock] = 1;
		at_least_two(counts.literals);
		at_least_two(counts.distances);
		literal_lengths_ = code_lengths(counts.literals, 15);
		distance_lengths_ = code_lengths(counts.distances, 15);
		literals_ = LiteralLengthCodes;
		while (literal_lengths_[literals_ - 1] == 0) {
			--literals_;
		}
		distances_ = DistanceCodes;
		while (distances_ > 1 && distance_lengths_[distances_ - 1] == 0) {
			--distances_;
		}
		// Both lists of lengths, run-length coded: 16 repeats the last length 3-6 times, 17
		// and 18 give 3-10 and 11-138 zeros.
		std::vector<std::uint8_t> all(literal_lengths_.begin(), literal_lengths_.begin() + static_cast<std::ptrdiff_t>(literals_));
		all.insert(all.end(), distance_lengths_.begin(), distance_lengths_.begin() + static_cast<std::ptrdiff_t>(distances_));
		for (std::size_t i = 0; i < all.size();) {
			std::size_t j = i;
			while (j < all.size() && all[j] == all[i]) {
				++j;
			}
			std::size_t n = j - i;
			if (all[i] == 0) {
				while (n >= 11) {
					const std::size_t r = std::min<std::size_t>(n, 138);
					runs_.push_back({18, static_cast<std::uint8_t>(r - 11)});
					n -= r;
				}
				if (n >= 3) {
					runs_.push_back({17, static_cast<std::uint8_t>(n - 3)});
					n = 0;
				}
			} else {
				runs_.push_back({all[i], 0});
				--n;
				while (n >= 3) {
					const std::size_t r = std::min<std::size_t>(n, 6);
					runs_.push_back({16, static_cast<std::uint8_t>(r - 3)});
					n -= r;
				}
			}
			for (; n > 0; --n) {
				runs_.push_back({all[i], 0});
			}
			i = j;
		}
		std::array<std::uint32_t, CodeLengthCodes> run_counts{};
		for (const Run& r : runs_) {
			++run_counts[r.symbol];
		}
		at_least_two(run_counts);
		run_lengths_ = code_lengths(run_counts, 7);
		sent_ = CodeLengthCodes;
		while (sent_ > 4 && run_lengths_[static_cast<std::size_t>(CodeLengthOrder[sent_ - 1])] == 0) {
			--sent_;
		}
		// The size in bits: header, codes and extra bits.
		bits_ = 3 + 5 + 5 + 4 + 3 * sent_;
		for (const Run& r : runs_) {
			bits_ += run_lengths_[r.symbol] + (r.symbol == 16 ? 2u : r.symbol == 17 ? 3u : r.symbol == 18 ? 7u : 0u);
		}
		for (std::size_t i = 0; i < LiteralLengthCodes; ++i) {
			const std::size_t extra = i > 256 ? static_cast<std::size_t>(LengthExtra[i - 257]) : 0;
			bits_ += counts.literals[i] * (literal_lengths_[i] + extra);
		}
		for (std::size_t i = 0; i < DistanceCodes; ++i) {
			bits_ += counts.distances[i] * (distance_lengths_[i] + static_cast<std::size_t>(DistanceExtra[i]));
		}
	}

	std::size_t bits() const { return bits_; }

	void write(BitWriter& out, std::span<const Token> tokens, bool last) const
	{
		const Codes& table = codes();
		const auto run_codes = canonical_codes(run_lengths_);
		const auto literal_codes = canonical_codes(literal_lengths_);
		const auto distance_codes = canonical_codes(distance_lengths_);
		out.put(last ? 1 : 0, 1);
		out.put(2, 2); // dynamic Huffman codes
		out.put(static_cast<std::uint32_t>(literals_ - 257), 5);
		out.put(static_cast<std::uint32_t>(distances_ - 1), 5);
		out.put(static_cast<std::uint32_t>(sent_ - 4), 4);
		for (std::size_t i = 0; i < sent_; ++i) {
			out.put(run_lengths_[static_cast<std::size_t>(CodeLengthOrder[i])], 3);
		}
		for (const Run& r : runs_) {
			out.put(run_codes[r.symbol], run_lengths_[r.symbol]);
			if (r.symbol == 16) {
				out.put(r.extra, 2);
			} else if (r.symbol == 17) {
				out.put(r.extra, 3);
			} else if (r.symbol == 18) {
				out.put(r.extra, 7);
			}
		}
		for (const Token& t : tokens) {
			if (t.length == 0) {
				out.put(literal_codes[t.value], literal_lengths_[t.value]);
				continue;
			}
			const std::size_t lc = table.length[t.length];
			out.put(literal_codes[257 + lc], literal_lengths_[257 + lc]);
			out.put(static_cast<std::uint32_t>(t.length - LengthBase[lc]), LengthExtra[lc]);
			const std::size_t dc = table.distance[t.value];
			out.put(distance_codes[dc], distance_lengths_[dc]);
			out.put(static_cast<std::uint32_t>(t.value - DistanceBase[dc]), DistanceExtra[dc]);
		}
		out.put(literal_codes[EndOfBlock], literal_lengths_[EndOfBlock]);
	}

private:
	struct Run {
		std::uint8_t symbol;
		std::uint8_t extra;
	};
	std::array<std::uint8_t, LiteralLengthCodes> literal_lengths_{};
	std::array<std::uint8_t, DistanceCodes> distance_lengths_{};
	std::array<std::uint8_t, CodeLengthCodes> run_lengths_{};
	std::vector<Run> runs_;
	std::size_t literals_ = 0;
	std::size_t distances_ = 0;
	std::size_t sent_ = 0;
	std::size_t bits_ = 0;
};

// The tokens in blocks: a stretch of them goes on in the block before as long as that costs
// fewer bits than a block of its own (codes of their own, and a header to say them).
void write_blocks(BitWriter& out, const std::vector<Token>& tokens)
{
	const std::span<const Token> all(tokens);
	std::vector<Counts> stretches;
	for (std::size_t at = 0; at < tokens.size(); at += Stretch) {
		stretches.emplace_back().add(all.subspan(at, std::min(Stretch, tokens.size() - at)));
	}
	std::size_t first = 0; // the block's first stretch
	Counts block = stretches.empty() ? Counts{} : stretches[0];
	for (std::size_t next = 1; next < stretches.size(); ++next) {
		Counts joined = block;
		joined.add(stretches[next]);
		if (Block(joined).bits() <= Block(block).bits() + Block(stretches[next]).bits()) {
			block = joined;
			continue;
		}
		Block(block).write(out, all.subspan(first * Stretch, (next - first) * Stretch), false);
		first = next;
		block = stretches[next];
	}
	Block(block).write(out, all.subspan(first * Stretch), true);
}

// How many bytes from a and b agree, at most max.
std::size_t common(const std::uint8_t* a, const std::uint8_t* b, std::size_t max)
{
	std::size_t n = 0;
	for (; n + 8 <= max; n += 8) {
		std::uint64_t x = 0;
		std::uint64_t y = 0;
		std::memcpy(&x, a + n, 8);
		std::memcpy(&y, b + n, 8);
		if (x != y) {
			return n + static_cast<std::size_t>(__builtin_ctzll(x ^ y) >> 3);
		}
	}
	while (n < max && a[n] == b[n]) {
		++n;
	}
	return n;
}

// Hashed places: the latest of each hash, and for each place the one before it of the same
// hash, kept a window's length.
struct Chains {
	std::vector<std::int64_t> heads;
	std::vector<std::int64_t> earlier;

	void clear()
	{
		heads.assign(std::size_t{1} << HashBits, -1);
		earlier.assign(Window, -1);
	}
};

class Matcher {
public:
	// The tables are kept from one stream to the next on each thread: made afresh for every
	// frame, their 1.5 MB came from the system and went back every time.
	Matcher(std::span<const std::uint8_t> data, std::size_t pixel_bytes) : data_(data), pixel_(pixel_bytes)
	{
		ends_.clear();
		starts_.clear();
	}

	// The longest match at p (0 if none of MinMatch), and its distance; of equal lengths the
	// nearest.
	std::size_t longest(std::size_t p, std::size_t& distance)
	{
		const std::size_t size = data_.size();
		const std::size_t max = std::min<std::size_t>(MaxMatch, size - p);
		std::size_t best = 0;
		distance = 0;
		if (max < MinMatch) {
			return 0;
		}
		// The byte before (a run of one byte) and the pixel before (a run of one colour).
		for (const std::size_t d : {std::size_t{1}, pixel_}) {
			if (d <= p) {
				consider(p, p - d, max, best, distance);
			}
		}
		if (best == max) {
			return best;
		}
		// Where the run that starts at p ends: a match going past it comes from a place
		// where a run ends as far ahead.
		const std::size_t end =
			p + pixel_ >= size ? size : p + pixel_ + common(&data_[p + pixel_], &data_[p], size - p - pixel_);
		insert_until(end);
		const std::size_t ahead = end - p;
		if (ahead < MaxMatch && end + HashBytes - pixel_ <= size) {
			follow(ends_, hash(&data_[end - pixel_]), ahead, p, max, best, distance);
		}
		// Among pixels that each differ from the one before, short matches start anywhere
		// (unscaled pictures have many): they are looked for among the places where a run
		// begins, a pixel's bytes from its first.
		if (best < ShortMatch) {
			follow(starts_, hash_pixel(&data_[p]), 0, p, max, best, distance);
		}
		return best >= MinMatch ? best : 0;
	}

private:
	static std::uint32_t hash_pixel(const std::uint8_t* bytes)
	{
		std::uint32_t v = 0;
		std::memcpy(&v, bytes, MinMatch);
		return (v * 2'654'435'761u) >> (32 - HashBits);
	}
	static std::uint32_t hash(const std::uint8_t* bytes)
	{
		std::uint64_t v = 0;
		std::memcpy(&v, bytes, HashBytes);
		return static_cast<std::uint32_t>((v * 0x9E37'79B9'7F4A'7C15ull) >> (64 - HashBits));
	}

	void consider(std::size_t p, std::size_t q, std::size_t max, std::size_t& best, std::size_t& distance) const
	{
		const std::size_t n = common(&data_[p], &data_[q], max);
		if (n > best || (n == best && n != 0 && p - q < distance)) {
			best = n;
			distance = p - q;
		}
	}

	// Candidates from one chain of hashed places, each offset places after its match's start.
	void follow(const Chains& chains, std::uint32_t h, std::size_t offset, std::size_t p, std::size_t max,
		std::size_t& best, std::size_t& distance) const
	{
		int chain = Chain;
		for (std::int64_t at = chains.heads[h]; at >= 0 && chain-- > 0 && best < max;) {
			const auto e = static_cast<std::size_t>(at);
			if (e < offset || (e - offset < p && p - (e - offset) > Window)) {
				break;
			}
			// Places hashed ahead of this one (for a match looked for further on) are passed.
			if (e - offset < p) {
				consider(p, e - offset, max, best, distance);
			}
			const std::int64_t next = chains.earlier[e % Window];
			if (next >= at) {
				break; // the slot holds a later place: the chain is past the window
			}
			at = next;
		}
	}

	static void insert(Chains& chains, std::uint32_t h, std::size_t at)
	{
		chains.earlier[at % Window] = chains.heads[h];
		chains.heads[h] = static_cast<std::int64_t>(at);
	}

	// Hashes the ends of runs before end, the places where a byte differs from the same byte
	// of the pixel before, and the first pixel's bytes of each run.
	void insert_until(std::size_t end)
	{
		const std::size_t size = data_.size();
		scanned_ = std::max(scanned_, pixel_);
		while (scanned_ < end) {
			const std::size_t e = scanned_ + common(&data_[scanned_], &data_[scanned_ - pixel_], end - scanned_);
			if (e >= end) {
				scanned_ = end;
				break;
			}
			if (e + HashBytes - pixel_ <= size) {
				insert(ends_, hash(&data_[e - pixel_]), e);
			}
			for (std::size_t at = std::max(e, started_); at < e + pixel_ && at + MinMatch <= size; ++at) {
				insert(starts_, hash_pixel(&data_[at]), at);
			}
			started_ = std::max(started_, e + pixel_);
			scanned_ = e + 1;
		}
	}

	std::span<const std::uint8_t> data_;
	std::size_t pixel_;
	static thread_local Chains ends_;   // ends of runs
	static thread_local Chains starts_; // starts of runs
	std::size_t scanned_ = 0; // every end of a run before this is hashed
	std::size_t started_ = 0; // every start of a run before this is hashed
};

thread_local Chains Matcher::ends_;
thread_local Chains Matcher::starts_;

} // namespace

std::string deflate_pixels(std::span<const std::uint8_t> data, std::size_t pixel_bytes)
{
	std::string out;
	out.reserve(data.size() / 16 + 64);
	out.push_back(0x78); // deflate, a 32 KiB window
	out.push_back(static_cast<char>(0xDA)); // the smallest the encoder could make; the check bits
	BitWriter bits(out);
	Matcher matcher(data, std::max<std::size_t>(pixel_bytes, 1));
	std::vector<Token> tokens;
	tokens.reserve(data.size() / 64);
	const auto literal = [&](std::size_t p) { tokens.push_back({0, data[p]}); };
	std::size_t p = 0;
	std::size_t distance = 0;
	while (p < data.size()) {
		std::size_t length = matcher.longest(p, distance);
		// Lazily, as deflate does: a longer match one byte on is worth a literal first.
		if (length != 0 && length < MaxMatch && p + 1 < data.size()) {
			std::size_t next_distance = 0;
			const std::size_t next = matcher.longest(p + 1, next_distance);
			if (next > length) {
				literal(p++);
				length = next;
				distance = next_distance;
			}
		}
		if (length == 0) {
			literal(p++);
		} else {
			tokens.push_back({static_cast<std::uint16_t>(length), static_cast<std::uint16_t>(distance)});
			p += length;
		}
	}
	write_blocks(bits, tokens);
	bits.finish();
	const uLong check = adler32_z(adler32(0, nullptr, 0), data.data(), data.size());
	for (int shift = 24; shift >= 0; shift -= 8) {
		out.push_back(static_cast<char>((check >> shift) & 0xFF));
	}
	return out;
}

} // namespace record
