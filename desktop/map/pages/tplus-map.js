// Shared by the map page and the picker page: the tile layer from
// "pages.ini" beside the page, and reading local files of this folder.
(function () {
    'use strict';

    var DEFAULT_TILES = 'https://tile.openstreetmap.org/{z}/{x}/{y}.png';

    // A file of the page's own folder; done(text) gets null when it cannot be read.
    function readLocal(name, mimeType, done) {
        var xhr = new XMLHttpRequest();
        try {
            xhr.open('GET', name, true);
            if (mimeType) {
                xhr.overrideMimeType(mimeType);
            }
            xhr.onload = function () {
                var ok = xhr.status === 0 || (xhr.status >= 200 && xhr.status < 300);
                done(ok ? xhr : null);
            };
            xhr.onerror = function () { done(null); };
            xhr.send();
        } catch (e) {
            done(null);
        }
    }

    // "tiles=ADDRESS" of pages.ini; an empty address means no tiles at all.
    function tileAddress(iniText) {
        var address = DEFAULT_TILES;
        (iniText || '').split(/\r\n|\r|\n/).forEach(function (line) {
            var m = /^\s*tiles\s*=(.*)$/.exec(line);
            if (m) {
                address = m[1].trim();
            }
        });
        return address;
    }

    // A map in the element of that id with the configured tiles. Without
    // network the tiles stay away and the plain background shows.
    function createMap(elementId, options, ready) {
        var map = L.map(elementId, options);
        readLocal('pages.ini', 'text/plain; charset=windows-1252', function (xhr) {
            var address = tileAddress(xhr ? xhr.responseText : '');
            if (address) {
                L.tileLayer(address, {
                    maxZoom: 19,
                    attribution: address === DEFAULT_TILES ? '&copy; OpenStreetMap contributors' : ''
                }).addTo(map);
            }
            if (ready) {
                ready(map);
            }
        });
        return map;
    }

    // An element holding the text lines, each as text (never as markup).
    function textLines(lines, boldFirst) {
        var box = document.createElement('div');
        lines.forEach(function (line, i) {
            if (i > 0) {
                box.appendChild(document.createElement('br'));
            }
            var part = document.createElement(i === 0 && boldFirst ? 'b' : 'span');
            part.textContent = line;
            box.appendChild(part);
        });
        return box;
    }

    window.tplusPages = {
        readLocal: readLocal,
        createMap: createMap,
        textLines: textLines
    };
})();
