#pragma once

#include <QString>

namespace sorenta {

// A script for a stored page in the view: [logos, shown, rowClear] = how many logos the row that
// heads the listing holds (its first table row with images), how many of them are loaded and drawn on top
// inside the viewport (some copy of each), and whether the whole table row of the anchor starts inside
// the view below the rows that hold them.
inline QString ChannelLogosInViewScript(const QString& anchor)
{
    return QStringLiteral(R"JS((function(){
        var head = null, rows = document.getElementsByTagName('tr');
        for (var i = 0; i < rows.length && !head; ++i) if (rows[i].getElementsByTagName('img').length) head = rows[i];
        if (!head) return [0, 0, false];
        var logos = head.getElementsByTagName('img'), shown = 0, bottom = 0;
        for (var j = 0; j < logos.length; ++j) {
          var all = document.querySelectorAll('img[src="' + logos[j].getAttribute('src') + '"]');
          for (var k = 0; k < all.length; ++k) {
            var r = all[k].getBoundingClientRect();
            if (all[k].naturalWidth > 0 && r.top >= 0 && r.bottom <= innerHeight && r.left >= 0 && r.right <= innerWidth
                && document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2) === all[k]) {
              ++shown; bottom = Math.max(bottom, (all[k].closest('tr') || all[k]).getBoundingClientRect().bottom); break;
            }
          }
        }
        var anchor = document.getElementsByName('%1')[0];
        var hour = (anchor.closest('tr') || anchor).getBoundingClientRect();
        return [logos.length, shown, hour.top >= bottom && hour.top < innerHeight];
    })())JS")
        .arg(anchor);
}

}  // namespace sorenta
