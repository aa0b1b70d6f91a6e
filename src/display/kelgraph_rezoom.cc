// Rescaling run-length image data to a zoom step: unpacking, filtering and
// encoding the result again.

#include "kelgraph_rezoom.h"

#include <algorithm>

namespace {

// A transparent sample of the unpacked base image (outside the 16 bits).
const uint32 CLEAR_SAMPLE = 0x10000;
// A transparent pixel of the scaled image. A colour average that happens to
// equal it is transparent, too.
const uint16 CLEAR_WORD = 0x73FE;
// Pixel words from here on belong into alpha runs.
const uint16 FIRST_ALPHA_WORD = 0x8020;


void grow(std::vector<uint32> &v, size_t n)
{
	if(v.size() < n) {
		v.resize(n);
	}
}


void grow(std::vector<uint16> &v, size_t n)
{
	if(v.size() < n) {
		v.resize(n);
	}
}


// The base pixels into a J x B grid of samples; the pixels of special words
// (bit 15, alpha words included) keep their words.
void unpack(const uint16 *data, int h, int grid_w, uint32 *grid)
{
	const uint16 *p = data;
	for(int r = 0; r < h; r++) {
		uint32 *row = grid + (size_t)r * grid_w;
		int x = *p++ & 0x7FFF;
		for(;;) {
			const int n = *p++ & 0x7FFF;
			// Validation keeps every run with pixels inside the width.
			for(int i = 0; i < n; i++) {
				row[x + i] = *p++;
			}
			x += n;
			const uint16 clear = *p++;
			if(clear == 0) {
				break;
			}
			x += clear & 0x7FFF;
		}
	}
}


// Mixes samples by the box rule: the first special sample decides alone;
// otherwise the integer average of the colour samples per channel.
struct box_sum_t
{
	int sum[3] = { 0, 0, 0 };
	int count = 0;
	uint32 special = CLEAR_SAMPLE;

	// False once a special sample has decided. A colour counts `weight`
	// times.
	bool add(uint32 v, int weight = 1)
	{
		if(v == CLEAR_SAMPLE) {
			return true;
		}
		if(v & 0x8000) {
			special = v;
			return false;
		}
		sum[0] += (v & 31) * weight;
		sum[1] += ((v >> 5) & 31) * weight;
		sum[2] += ((v >> 10) & 31) * weight;
		count += weight;
		return true;
	}

	uint16 result() const
	{
		if(special != CLEAR_SAMPLE) {
			return (uint16)special;
		}
		if(count == 0) {
			return CLEAR_WORD;
		}
		return (uint16)((sum[0] / count) | ((sum[1] / count) << 5) | ((sum[2] / count) << 10));
	}
};


// The samples of each output position along one axis: the source index of
// sample k is (position * den + k - phase) / num, truncated towards zero.
// Neighbouring samples often hit the same source pixel, so each position
// keeps its distinct source indices in order with their number of samples:
// entry 0 of the den + 1 entries of a position is the count, each further
// entry is index << 4 | samples. Samples outside the image are dropped.
void sample_positions(std::vector<int> &pos, int out_size, int num, int den, int phase, int image_size)
{
	const size_t stride = (size_t)den + 1;
	if(pos.size() < (size_t)out_size * stride) {
		pos.resize((size_t)out_size * stride);
	}
	for(int c = 0; c < out_size; c++) {
		int *entry = &pos[(size_t)c * stride];
		int count = 0;
		for(int k = 0; k < den; k++) {
			const int s = (c * den + k - phase) / num;
			if(s < 0 || s >= image_size) {
				continue;
			}
			if(count > 0 && (entry[count] >> 4) == s) {
				entry[count]++;
			}
			else {
				entry[++count] = (s << 4) | 1;
			}
		}
		entry[0] = count;
	}
}


// Each output pixel mixes its den x den samples, taken row by row and left
// to right (which decides the first special sample).
void box_filter(const uint32 *grid, int grid_w, int w, int h, int num, int den, int px, int py, int out_w, int out_h,
                std::vector<int> &cols, std::vector<int> &rows, uint16 *out)
{
	sample_positions(cols, out_w, num, den, px, w);
	sample_positions(rows, out_h, num, den, py, h);
	const size_t stride = (size_t)den + 1;
	for(int r = 0; r < out_h; r++) {
		const int *row_entry = &rows[(size_t)r * stride];
		for(int c = 0; c < out_w; c++) {
			const int *col_entry = &cols[(size_t)c * stride];
			box_sum_t box;
			bool open = true;
			for(int i = 1; i <= row_entry[0] && open; i++) {
				const uint32 *src_row = grid + (size_t)(row_entry[i] >> 4) * grid_w;
				const int row_weight = row_entry[i] & 15;
				for(int j = 1; j <= col_entry[0] && open; j++) {
					open = box.add(src_row[col_entry[j] >> 4], row_weight * (col_entry[j] & 15));
				}
			}
			out[(size_t)r * out_w + c] = box.result();
		}
	}
}


uint16 as_word(uint32 sample)
{
	return sample == CLEAR_SAMPLE ? CLEAR_WORD : (uint16)sample;
}


uint16 mix_pair(uint32 a, uint32 b)
{
	box_sum_t box;
	if(box.add(a)) {
		box.add(b);
	}
	return box.result();
}


// 200 %: every pixel doubled, with the inner corners of opaque areas filled
// and lone protruding pixels trimmed, which smooths diagonal edges. The
// outer rows and columns are plain doubles of the image's edges.
void double_smoothed(const uint32 *grid, int w, int h, uint16 *out)
{
	const int out_w = 2 * w;
	const int out_h = 2 * h;
	auto src = [&](int j, int i) { return grid[(size_t)i * w + j]; };
	auto at = [&](int c, int r) -> uint16 & { return out[(size_t)r * out_w + c]; };
	auto clear = [](uint32 v) { return v == CLEAR_SAMPLE; };

	for(int c = 0; c < out_w; c++) {
		at(c, 0) = as_word(src(c / 2, 0));
		at(c, out_h - 1) = as_word(src(c / 2, h - 1));
	}
	for(int r = 0; r < out_h; r++) {
		at(0, r) = as_word(src(0, r / 2));
		at(out_w - 1, r) = as_word(src(w - 1, r / 2));
	}

	// One output pixel of a 2 x 2 block: its own source pixel, the other
	// three of the block, and the two of them adjacent to its own.
	auto corner = [&](uint32 own, uint32 o1, uint32 o2, uint32 o3, uint32 adj1, uint32 adj2, bool keep_lone) -> uint16 {
		if(!clear(own)) {
			if(clear(o1) && clear(o2) && clear(o3) && !keep_lone) {
				return CLEAR_WORD;
			}
			return (uint16)own;
		}
		if(!clear(o1) && !clear(o2) && !clear(o3)) {
			return mix_pair(adj1, adj2);
		}
		return CLEAR_WORD;
	};

	// Blocks in rows and columns from the top left, so that the output left
	// of, above and above-left of each block's top-left pixel is final.
	for(int i = 0; i + 1 < h; i++) {
		for(int j = 1; j < w; j++) {
			const uint32 tl = src(j - 1, i);
			const uint32 tr = src(j, i);
			const uint32 bl = src(j - 1, i + 1);
			const uint32 br = src(j, i + 1);
			const int cx = 2 * j - 1;
			const int cy = 2 * i + 1;
			// A pixel alone in its block survives at its top-left output when
			// nothing is drawn left of and above it.
			const bool lone_ok = at(cx - 1, cy) == CLEAR_WORD && at(cx, cy - 1) == CLEAR_WORD && at(cx - 1, cy - 1) == CLEAR_WORD;
			at(cx, cy) = corner(tl, tr, bl, br, tr, bl, lone_ok);
			at(cx + 1, cy) = corner(tr, tl, bl, br, tl, br, false);
			at(cx, cy + 1) = corner(bl, tl, tr, br, br, tl, false);
			at(cx + 1, cy + 1) = corner(br, tl, tr, bl, bl, tr, false);
		}
	}
}


// Encodes rows of w scaled pixels into run-length rows; returns the number
// of words written. A row takes at most 3 w + 3 words: one clear word, and
// per pixel at most a run word, the pixel and a separator or clear word.
uint32 encode(const uint16 *pixels, int w, int h, uint16 *out)
{
	uint16 *o = out;
	for(int r = 0; r < h; r++) {
		const uint16 *row = pixels + (size_t)r * w;
		int c = 0;
		bool any_run = false;
		for(;;) {
			int clear = 0;
			while(c < w && row[c] == CLEAR_WORD) {
				clear++;
				c++;
			}
			if(c == w) {
				if(!any_run) {
					*o++ = (uint16)clear;
					*o++ = 0;
				}
				*o++ = 0;
				break;
			}
			*o++ = (uint16)clear;
			bool first = true;
			while(c < w && row[c] != CLEAR_WORD) {
				if(!first) {
					*o++ = 0x8000;
				}
				first = false;
				const bool alpha = row[c] >= FIRST_ALPHA_WORD;
				uint16 *run_word = o++;
				int n = 0;
				while(c < w && row[c] != CLEAR_WORD && (row[c] >= FIRST_ALPHA_WORD) == alpha) {
					*o++ = row[c++];
					n++;
				}
				*run_word = (uint16)(n | (alpha ? 0x8000 : 0));
			}
			any_run = true;
		}
	}
	return (uint32)(o - out);
}

} // namespace


uint32 rle_data_length(const uint16 *data, sint16 rows)
{
	const uint16 *p = data;
	for(int r = 0; r < rows; r++) {
		p++;
		for(;;) {
			p += (*p & 0x7FFF) + 1;
			if(*p++ == 0) {
				break;
			}
		}
	}
	return (uint32)(p - data);
}


rezoom_result_t rezoom_rle(const uint16 *data, sint16 x, sint16 y, sint16 w, sint16 h, int num, int den, rezoom_buffers_t &buf)
{
	rezoom_result_t res;
	res.x = (sint16)(x * num / den);
	res.y = (sint16)(y * num / den);
	res.w = (sint16)(w * num / den);
	res.h = (sint16)(h * num / den);
	res.len = 0;
	if(res.w < 1 || res.h < 1) {
		res.h = 0;
		return res;
	}

	// The image grows to whole multiples of den, so that every output pixel
	// covers den x den samples; the phases align the sampling grid with the
	// tile origin, so that neighbouring images meet without gaps.
	const int grid_w = (w + den - 1) / den * den;
	const int grid_h = (h + den - 1) / den * den;
	const int out_w = grid_w * num / den;
	const int out_h = grid_h * num / den;
	const int px = (num * x) % den;
	const int py = (num * y) % den;

	grow(buf.source, (size_t)grid_w * grid_h);
	std::fill_n(buf.source.begin(), (size_t)grid_w * grid_h, CLEAR_SAMPLE);
	unpack(data, h, grid_w, buf.source.data());

	grow(buf.scaled, (size_t)out_w * out_h);
	if(den == 1) {
		double_smoothed(buf.source.data(), w, h, buf.scaled.data());
	}
	else {
		box_filter(buf.source.data(), grid_w, w, h, num, den, px, py, out_w, out_h, buf.columns, buf.rows, buf.scaled.data());
	}

	grow(buf.encoded, (size_t)out_h * (3 * (size_t)out_w + 3));
	res.len = encode(buf.scaled.data(), out_w, out_h, buf.encoded.data());
	res.w = (sint16)out_w;
	res.h = (sint16)out_h;
	return res;
}
