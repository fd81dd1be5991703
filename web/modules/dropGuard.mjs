// A file or link dropped onto the web view would be opened in place of the
// page, so the page takes every drag itself and shows it as not accepted. This
// comes before anything the page waits for: a drop while the bridge library
// is still loading must be refused as well.
for (const type of ["dragenter", "dragover", "drop"])
  window.addEventListener(type, (event) => {
    event.preventDefault();
    if (event.dataTransfer)
      event.dataTransfer.dropEffect = "none";
  });
