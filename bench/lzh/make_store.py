#!/usr/bin/env python3
"""Writes a store of listing-like pages and images for the archiver benchmark.

usage: make_store.py DIR [--pages N] [--images N] [--seed S]

DIR/html gets N day pages (Shift_JIS HTML tables of programmes, about 60-90 KB each, named like the
stored pages: region, yyyymmdd, .htm); DIR/image gets small GIF-like and JPEG-like files that do not
compress well, as real images do not. The same seed gives the same bytes.
"""
import argparse
import os
import random

WORDS = ("ニュース 天気 特集 ドラマ 映画 アニメ 音楽 スポーツ 野球 サッカー 相撲 ゴルフ 料理 旅 紀行 "
         "ドキュメント 情報 ワイド 朝 昼 夜 深夜 再放送 字幕 解説 新 第 話 最終回 生放送 "
         "こども 教育 趣味 英語 中国語 科学 歴史 時代劇 クイズ バラエティー 歌謡 演歌 将棋 囲碁 "
         "経済 株価 国会 中継 世界 日本 東京 大阪 北海道 沖縄 健康 医療 暮らし 園芸 手話").split()
CHANNELS = ["総合", "教育", "日本テレビ", "ＴＢＳ", "フジテレビ", "テレビ朝日", "テレビ東京", "放送大学"]


def programme(rng, hour, minute):
    title = "".join(rng.choice(WORDS) for _ in range(rng.randint(2, 5)))
    if rng.random() < 0.3:
        title += "「" + "".join(rng.choice(WORDS) for _ in range(rng.randint(1, 3))) + "」"
    extra = ""
    if rng.random() < 0.4:
        extra = "<br><font size=\"-1\">" + "、".join(rng.choice(WORDS) for _ in range(rng.randint(2, 8))) + "</font>"
    mark = ""
    if rng.random() < 0.2:
        mark = '<img src="../image/%s" width="13" height="13" alt="">' % rng.choice(["ji.gif", "sai.gif", "new.gif"])
    return ('<td class="pg" valign="top"><a href="/prog/%d.html">%02d:%02d</a> %s%s%s</td>'
            % (rng.randint(100000, 999999), hour % 24, minute, mark, title, extra))


def page(rng, region, date):
    out = ['<html><head><meta http-equiv="Content-Type" content="text/html; charset=Shift_JIS">',
           "<title>テレビ番組表 %s</title></head><body>" % date]
    for slot in (5, 9, 13, 17, 21, 25):
        out.append('<table border="0" cellpadding="2" cellspacing="1" width="100%" bgcolor="#999999">')
        out.append("<tr>" + "".join('<th bgcolor="#ccccff">%s</th>' % c for c in CHANNELS) + "</tr>")
        for hour in range(slot, slot + 4):
            out.append('<tr><td bgcolor="#ffffcc"><a name="%d">%d</a></td></tr>' % (hour, hour))
            for _ in range(rng.randint(1, 3)):
                out.append("<tr>" + "".join(programme(rng, hour, rng.choice((0, 15, 30, 45, 55)))
                                            for _ in CHANNELS) + "</tr>")
        out.append("</table>")
    out.append("</body></html>")
    return "\n".join(out).encode("cp932")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dir")
    parser.add_argument("--pages", type=int, default=520)
    parser.add_argument("--images", type=int, default=300)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    html = os.path.join(args.dir, "html")
    image = os.path.join(args.dir, "image")
    os.makedirs(html, exist_ok=True)
    os.makedirs(image, exist_ok=True)
    for n in range(args.pages):
        region = n % 47 + 1
        day = n // 47
        date = "2026%02d%02d" % (1 + day // 28, 1 + day % 28)
        with open(os.path.join(html, "%02d%s.htm" % (region, date)), "wb") as f:
            f.write(page(rng, region, date))
    for n in range(args.images):
        kind = "gif" if n % 3 else "jpg"
        size = rng.randint(300, 6000) if kind == "gif" else rng.randint(4000, 30000)
        head = b"GIF89a" if kind == "gif" else b"\xff\xd8\xff\xe0\x00\x10JFIF\x00"
        with open(os.path.join(image, "img%04d.%s" % (n, kind)), "wb") as f:
            f.write(head + rng.randbytes(size))
    for name in ("ji.gif", "sai.gif", "new.gif"):
        with open(os.path.join(image, name), "wb") as f:
            f.write(b"GIF89a" + rng.randbytes(120))


if __name__ == "__main__":
    main()
